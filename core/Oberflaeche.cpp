/*
 * Routes the core's messages, status text and mouse pointer to the installed Oberflaeche, or to a
 * built-in one that logs messages and answers them itself. The target is looked up on each call,
 * so a newly installed one takes effect at once.
 */
#include "core/Oberflaeche.h"

#include <QDebug>

namespace {

class OhneBildschirm : public Oberflaeche {
public:
    int Meldung(const QString& text, int knoepfe, const QString&) override {
        qWarning().noquote() << QString(text).replace(u'\r', u'\n');
        return Vorgabeantwort(knoepfe);
    }
};

OhneBildschirm ohneBildschirm;
// Not owned: nothing here deletes it, and nullptr selects the built-in one.
Oberflaeche* installiert = nullptr;

}  // namespace

Oberflaeche* OberflaecheSetzen(Oberflaeche* o) {
    Oberflaeche* vorher = installiert;
    installiert = o;
    return vorher;
}

Oberflaeche& AktuelleOberflaeche() { return installiert ? *installiert : ohneBildschirm; }

int Meldung(const QString& text, int knoepfe, const QString& titel) {
    return AktuelleOberflaeche().Meldung(text, knoepfe, titel);
}

void Hilfetext(const QString& text) { AktuelleOberflaeche().Hilfetext(text); }

void Sanduhr(bool an) { AktuelleOberflaeche().Mauszeiger(an ? zeiger::vbHourglass : zeiger::vbDefault); }

int Vorgabeantwort(int knoepfe) {
    static const int antworten[][3] = {
        {knopf::vbOK, knopf::vbOK, knopf::vbOK},                  // OK
        {knopf::vbOK, knopf::vbCancel, knopf::vbCancel},          // OK, Cancel
        {3, 4, 5},                                                // Abort, Retry, Ignore
        {knopf::vbYes, knopf::vbNo, knopf::vbCancel},             // Yes, No, Cancel
        {knopf::vbYes, knopf::vbNo, knopf::vbNo},                 // Yes, No
        {4, knopf::vbCancel, knopf::vbCancel},                    // Retry, Cancel
    };
    // The low three bits pick the button set, bits 8 and 9 the default button; values beyond the
    // table fall back to 0. vbYesNo + vbCritical + vbDefaultButton2 is 276: set 4, button 1, so
    // the answer is vbNo.
    int satz = knoepfe & 7;
    if (satz > 5) satz = 0;
    int vorgabe = (knoepfe >> 8) & 3;
    if (vorgabe > 2) vorgabe = 0;
    return antworten[satz][vorgabe];
}
