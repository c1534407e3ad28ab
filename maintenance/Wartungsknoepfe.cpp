/*
 * Makes a row of buttons in one step and gives them their pictures in a second. KnoepfeAnlegen
 * only notes the icon's file name in the property "bild"; KnoepfeBebildern reads it later, so it
 * needs buttons that carry this property.
 */
#include "maintenance/Wartungsknoepfe.h"

#include <QBoxLayout>

#include "button/QXXPButton.h"
#include "framework/GridAllgemein.h"
#include "platform/ui/Bilder.h"
#include "platform/ui/Mauszeiger.h"

std::vector<QXXPButton*> KnoepfeAnlegen(QWidget* eltern, QBoxLayout* zeile,
                                        std::initializer_list<std::pair<const char*, const char*>> texte,
                                        const std::function<void(int)>& klick) {
    std::vector<QXXPButton*> knoepfe;
    int i = 0;
    for (const auto& [text, bild] : texte) {
        auto* k = new QXXPButton(eltern);
        k->setCaption(QString::fromUtf8(text));
        k->setProperty("bild", QString::fromUtf8(bild));
        k->setAutoDefault(false);
        // Index and klick are copied into the handler, so the third button still reports 2 after
        // the loop has ended.
        k->Click = [klick, i] { klick(i); };
        zeile->addWidget(k);
        knoepfe.push_back(k);
        ++i;
    }
    return knoepfe;
}

void KnoepfeBebildern(const std::vector<QXXPButton*>& knoepfe) {
    const QString grafik = GridGrafikverzeichnis();
    for (QXXPButton* k : knoepfe) {
        const QIcon i = ui::BildLaden(grafik + k->property("bild").toString());
        if (!i.isNull()) k->setPictureNormal(i);
        k->setMouseIcon(ui::ZeigerLaden(grafik + QStringLiteral("Hand.ico")));
        k->setMousePointer(99);
    }
}
