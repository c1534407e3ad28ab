#pragma once

#include <QFont>
#include <QMdiSubWindow>
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <vector>

#include "platform/dao/Dao.h"
#include "platform/mail/Mail.h"
#include "platform/ui/Fenster.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QRadioButton;
class QXXPButton;

namespace ui {
class ElastischesFeld;
class Kontrollkaestchen;
class Textfeld;
}  // namespace ui

// The e-mail window: one mail or a serial mail to customers, with stored
// templates per caller and placeholders filled from the caller's records.
// It sends through the mail service (SMTP) or hands the mail to the
// desktop's mail program; it changes none of the caller's data.
class EmailVersand : public ui::Dialogfenster {
    Q_OBJECT
public:
    explicit EmailVersand(QWidget* parent = nullptr);
    ~EmailVersand() override;

    // Entry points, called before the window is shown; EmailAufruf first.
    void EmailAufruf(const QFont& Schrift, const dao::Recordset& Daten, const QString& Adresse, int16_t Kontextart);
    void EmailRechnungAufruf(const dao::Recordset& Daten, int16_t Nr);
    void EmailSerienAufruf(const std::vector<dao::Lesezeichen>& Lesezeichen, bool NurMarkierte, bool Serienmodus);

    // --- controls
    ui::ElastischesFeld* C1Elastic1 = nullptr;
    std::array<ui::Textfeld*, 3> MskText{};
    std::array<QLabel*, 3> MskTextBeschriftung{};
    std::array<QGroupBox*, 3> C1Elastic2{};
    std::array<QComboBox*, 2> Combo1{};
    std::array<QRadioButton*, 3> SerienMail{};
    std::array<QRadioButton*, 2> Option1{};
    ui::Kontrollkaestchen* SonderzeichenUmwandeln = nullptr;
    ui::Kontrollkaestchen* MitEmailDialog = nullptr;
    ui::Kontrollkaestchen* LetzteEMailSpeichern = nullptr;
    std::array<QXXPButton*, 5> Command1{};

    // --- state
    QFont Schrift;
    QString Adresse;
    int16_t Kontextart = 0;
    QString Kontext;
    QString Vorlagenpraefix;
    QString Zuletztschluessel;
    QString Adresstrenner = QStringLiteral(",");
    struct Vorlage {
        QString Schluessel, Betreff, Text, Name;
    };
    std::vector<Vorlage> Vorlagentabelle;
    dao::Recordset Kontextdaten;
    dao::Recordset Zusatzdaten;
    std::vector<dao::Lesezeichen> Lesezeichen;
    bool NurMarkierte = false;
    bool Serienmodus = false;
    bool Geladen = false;

    // What the last send command did, for its summary.
    struct Versandbilanz {
        int Gesendet = 0;
        QStringList Uebersprungen;   // "Nr Suchname"
        int Abgebrochen = 0;
        QStringList Fehlgeschlagen;  // "Nr Suchname: detail"
    };
    Versandbilanz Bilanz;

    // --- operations
    void SerienAdressenSammeln();
    void VorlagenLaden();
    void VorlageSpeichern();
    void VorlageLoeschen();
    void Combo1_Click(int Index);
    void Option1_Click(int Index);
    void Command1_Click(int Index);
    void AdresseAuswaehlen();
    void VariablenlisteZeigen(int Feld);
    QStringList Variablenliste() const;
    // Placeholders of the current records replaced; in a subject control
    // characters of an inserted value become blanks.
    QString VariablenEinsetzen(const QString& Text, bool Betreff = false) const;
    void MailSendenBefehl();
    void Konfigurieren();
    // Hands the mail to the desktop's mail program; a failure is shown
    // unless einzeln (the serial loop sums it up instead).
    mail::MailErgebnis MailtoAufrufen(const QString& An, const QString& CC, const QString& BCC, const QString& Betreff,
                                      const QString& Text, bool einzeln = false);
    bool WindowsWeg() const;

    void Form_Load() override;
    void Form_Unload(bool& cancel) override;
    // Each activation: "Löschen" off, "Konfigurieren..." by the way.
    void Form_Activate();

protected:
    bool event(QEvent* e) override;

private:
    void steuerelementeAnlegen();
    void hinweiseSetzen();
    void freigabeNachWeg();
    // One mail of the current texts to the address field's recipients;
    // einzeln: no message box, the outcome goes to the summary only.
    mail::MailErgebnis eineMailSenden(bool einzeln);
    QString kundeText() const;
    bool m_senden = false;
};

// Sets the hooks through which the customer mask, the customer list and the
// invoice window open the e-mail window.
void EmailVersandEinrichten();

// Subject and text as one stored value: "subject|text", a "|" and the escape
// character "\" of the subject escaped, so that both come back unchanged.
QString EmailTeileVerbinden(const QString& Betreff, const QString& Text);
// Splits at the first unescaped "|"; both parts trimmed. A value without
// escapes reads as it always did.
void EmailTeileTrennen(const QString& Wert, QString& Betreff, QString& Text);

// The placeholder name of a recordset field: its name when it holds a ".",
// else source table, "." and name.
QString Platzhaltername(const dao::Field& Feld);
// Replaces every placeholder of the text that names a field of the records
// (the first record set that has it wins) in one pass; inserted values are
// never searched again. Unknown placeholders stay.
QString PlatzhalterEinsetzen(const QString& Text, const std::vector<const dao::Recordset*>& Daten, bool Betreff);
