#pragma once

#include <QString>
#include <map>
#include <vector>

#include "platform/dao/JetTypen.h"

// A schema given in code, for driving the SQL translator without a
// database; table names are looked up in upper case.
class FestesSchema : public dao::Schemaauskunft {
public:
    std::map<QString, std::vector<dao::FeldInfo>> t;
    bool tabellenFelder(const QString&, const QString& tabelle, std::vector<dao::FeldInfo>& felder) const override {
        auto it = t.find(tabelle.toUpper());
        if (it == t.end()) return false;
        felder = it->second;
        return true;
    }
};
