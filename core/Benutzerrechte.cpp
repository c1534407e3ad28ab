/*
 * Keeps the user records in the active client's settings recordset and answers login and rights
 * questions from them. Reads go through satzLesen, which splits Memowert into rights and password;
 * writes go through satzSchreiben, which stores both parts joined again. BenutzerAnmelden copies
 * name and rights into the client's state, and BenutzerrechtPruefen looks at that copy, not at the
 * record. BenutzerSpeichern does not refresh the copy, so new rights of the logged-in user need a
 * new login to count.
 */
#include "core/Benutzerrechte.h"

#include <QStringList>

#include "core/Oberflaeche.h"
#include "core/Passwort.h"

namespace {

// A default-constructed value stands for a record that is missing or could not be read.
struct Benutzersatz {
    bool vorhanden = false;  // a row with a rights string
    QString name;            // scrambled
    QString rechte;
    QString passwort;        // hash or old scrambled text
};

// A Null or non-text field counts as empty, so textWert is called on text alone.
QString feldText(const vb::Variant& v) { return v.istText() ? v.textWert() : QString(); }

Benutzersatz satzLesen(int16_t nummer) {
    Benutzersatz s;
    // The same bounds as in BenutzerSpeichern; a number outside them reads as a missing record.
    if (nummer < 0 || nummer > 21) return s;
    dao::Recordset& rs = AktiverMandant().EinstellungenRecordset;
    if (!rs.istOffen()) return s;
    try {
        rs.Seek(QStringLiteral("="), std::vector<vb::Variant>{vb::Variant(BenutzerSchluessel(nummer))});
        if (rs.NoMatch()) return s;
        s.name = feldText(rs.Wert(QStringLiteral("Wert")));
        const QString memo = feldText(rs.Wert(QStringLiteral("Memowert")));
        // Split at the first semicolon only, so the password part may contain more of them:
        // "110;a;b" gives the rights "110" and the password "a;b". Without a semicolon the whole
        // text is rights and the password is empty.
        const qsizetype trenner = memo.indexOf(u';');
        s.rechte = trenner < 0 ? memo : memo.left(trenner);
        if (trenner >= 0) s.passwort = memo.mid(trenner + 1);
        // The administrator is user 0 alone: its record counts whatever its
        // rights part holds, so no old or damaged record locks it out.
        s.vorhanden = nummer == 0 || !s.rechte.trimmed().isEmpty();
    } catch (const vb::Fehler&) {
        // A new empty value rather than s, which may already hold the name of a half-read record.
        return {};
    }
    return s;
}

// Wert and Memowert of a record in one update.
bool satzSchreiben(int16_t nummer, const QString* name, const QString& memo, vb::ErrObjekt* fehler) {
    if (fehler) fehler->Clear();
    dao::Recordset& rs = AktiverMandant().EinstellungenRecordset;
    if (!rs.istOffen()) {
        if (fehler) {
            fehler->Number = 91;
            fehler->Description = QStringLiteral("Objektvariable oder With-Blockvariable nicht festgelegt");
        }
        return false;
    }
    try {
        rs.Seek(QStringLiteral("="), std::vector<vb::Variant>{vb::Variant(BenutzerSchluessel(nummer))});
        if (rs.NoMatch()) {
            rs.AddNew();
            // A new row needs its key, or the next Seek would not find it.
            rs.SetzeWert(QStringLiteral("Einstellung"), vb::Variant(BenutzerSchluessel(nummer)));
        } else {
            rs.Edit();
        }
        if (name) rs.SetzeWert(QStringLiteral("Wert"), vb::Variant(*name));
        rs.SetzeWert(QStringLiteral("Memowert"), vb::Variant(memo));
        rs.Update();
        return true;
    } catch (const vb::Fehler& e) {
        try {
            // The recordset is shared, so a pending edit must not outlive the failure. An error
            // while cancelling is swallowed so that the first one, e, gets reported.
            if (rs.EditMode() != dao::dbEditNone) rs.CancelUpdate();
        } catch (const vb::Fehler&) {
        }
        if (fehler) {
            fehler->Number = e.Nummer();
            fehler->Description = e.Beschreibung();
        }
        return false;
    }
}

void rechteFuellen(int16_t nummer, const Benutzersatz& s, Rechtetabelle& rechte) {
    rechte.fill(false);
    if (!s.vorhanden) return;
    if (nummer == 0) {
        rechte.fill(true);
        return;
    }
    const QChar fuell = nummer == 0 ? u'1' : u'0';
    for (int i = 0; i < Benutzer::AnzahlRechte; ++i) {
        // Only "1" grants: "101" gives rights 0 and 2, and every position past its end is false.
        // Characters beyond AnzahlRechte are ignored.
        const QChar c = i < s.rechte.size() ? s.rechte.at(i) : fuell;
        rechte[static_cast<size_t>(i)] = c == u'1';
    }
}

}  // namespace

QString BenutzerSchluessel(int16_t nummer) {
    return QStringLiteral("FormZustandA") + QStringLiteral("%1").arg(nummer, 2, 10, QChar(u'0'));
}

bool BenutzerVorhanden(int16_t nummer) { return satzLesen(nummer).vorhanden; }

// The same function scrambles in BenutzerSpeichern and descrambles here, so it has to remain its
// own inverse.
QString BenutzerNameLesen(int16_t nummer) { return TextVerschluesseln(satzLesen(nummer).name); }

void BenutzerrechteLaden(int16_t nummer, Rechtetabelle& rechte) { rechteFuellen(nummer, satzLesen(nummer), rechte); }

bool BenutzerPasswortVorhanden(int16_t nummer) {
    const Benutzersatz s = satzLesen(nummer);
    // A password in a record that does not count as present is ignored.
    return s.vorhanden && !s.passwort.isEmpty();
}

bool BenutzerPasswortPruefen(int16_t nummer, const QString& eingabe) {
    const Benutzersatz s = satzLesen(nummer);
    if (!s.vorhanden) return false;
    bool neuBilden = false;
    if (!PasswortPruefen(s.passwort, eingabe, &neuBilden)) return false;
    if (neuBilden) {
        // The rights go back exactly as read and the name is passed as null, so only the password
        // part changes. An empty hash is not written, as it would leave the user without a
        // password.
        const QString hash = PasswortHashBilden(eingabe);
        // When it cannot be stored now, the next successful login tries again.
        if (!hash.isEmpty()) satzSchreiben(nummer, nullptr, s.rechte + u';' + hash, nullptr);
    }
    return true;
}

bool BenutzerAnmelden(int16_t nummer, const QString& eingabe) {
    if (!BenutzerPasswortPruefen(nummer, eingabe)) return false;
    // The password check hands back only a bool, so the record is read again for name and rights.
    const Benutzersatz s = satzLesen(nummer);
    MandantZustand& m = AktiverMandant();
    Benutzer b;
    b.Name = TextVerschluesseln(s.name);
    rechteFuellen(nummer, s, b.Rechte);
    m.AktuellerBenutzer = b;
    // Set at every successful login, so changing from user 0 to user 5 also takes the
    // administrator state away.
    m.AdministratorAngemeldet = nummer == 0;
    return true;
}

bool BenutzerSpeichern(int16_t nummer, const QString& name, const Rechtetabelle& rechte, const QString& passwort,
                       vb::ErrObjekt* fehler) {
    if (nummer < 0 || nummer > 21) {
        if (fehler) {
            fehler->Number = 5;
            fehler->Description = vb::FehlerText(5);
        }
        return false;
    }
    QString text;
    text.reserve(Benutzer::AnzahlRechte);
    // One character per right, even when none is granted: a string of zeros is not blank, so
    // satzLesen still counts the user as present.
    for (bool r : rechte) text += r ? u'1' : u'0';
    const QString hash = PasswortHashBilden(passwort);
    // An empty hash for a non-empty password means hashing failed; storing it would turn the
    // account into one without a password. For an empty password it is accepted, and Memowert then
    // ends with the semicolon.
    if (!passwort.isEmpty() && hash.isEmpty()) {
        if (fehler) {
            fehler->Number = 7;
            fehler->Description = QStringLiteral("Nicht genügend Speicher");
        }
        return false;
    }
    const QString verschluesselt = TextVerschluesseln(name);
    return satzSchreiben(nummer, &verschluesselt, text + u';' + hash, fehler);
}

bool BenutzerrechtPruefen(int16_t recht) {
    const MandantZustand& m = AktiverMandant();
    if (!m.BenutzerverwaltungAktiv) return true;
    // The range test must come before the array access; -1 or AnzahlRechte itself falls through to
    // the refusal.
    if (recht >= 0 && recht < Benutzer::AnzahlRechte && m.AktuellerBenutzer.Rechte[static_cast<size_t>(recht)])
        return true;
    const QStringList zeilen = {
        QStringLiteral("Diese Aktion ist über die Benutzerverwaltung für den angemeldeten Benutzer nicht erlaubt."),
        QString(),
        QStringLiteral("Zur Änderung der Benutzerrechte steht die folgende Funktion zur Verfügung:"),
        QStringLiteral("'Optionen / Allgemeines / Benutzer'."),
        QStringLiteral("Die Änderung der Benutzerrechte ist nur für einen als Administrator angemeldeten Benutzer möglich."),
        QString(),
        QStringLiteral("Die Anmeldung als Benutzer oder das Wechseln des aktuellen Benutzers erfolgt über"),
        QStringLiteral("'? / Benutzeranmeldung' oder über die Tastenkombination 'Strg+Umschalt+B'."),
    };
    Meldung(zeilen.join(u'\r'));
    return false;
}
