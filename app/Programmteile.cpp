/*
 * Keeps the windows and routines that other subsystems register by name, in one store for the
 * whole process. Each change to the store ends with a new toolbar layout, so the commands follow
 * at once. Lookups hand out copies, which stay usable after the part has been removed.
 */
#include "app/Programmteile.h"

#include <map>

#include "app/MDIForm1.h"

namespace {

struct Teile {
    std::map<QString, Fensterfabrik> fenster;
    std::map<QString, Programmroutine> routinen;
    std::map<QString, Bandroutine> bandroutinen;
    Sicherungsroutine sicherung;
};

const QString kSichern = QStringLiteral("Sichern");

// Created at the first call, so the store exists however early a part is registered.
Teile& teile() {
    static Teile t;
    return t;
}

// The tools follow at once: a command whose part came is drawn enabled.
void neuZeichnen() {
    // Without a main window nothing is drawn, so parts can be registered before it exists.
    if (MDIForm1* f = Hauptfenster()) f->ActiveBar21->RecalcLayout();
}

}  // namespace

void FensterfabrikEintragen(const QString& fenstername, Fensterfabrik fabrik) {
    // A second registration under the same name replaces the first.
    teile().fenster[fenstername] = std::move(fabrik);
    neuZeichnen();
}

void ProgrammroutineEintragen(const QString& name, Programmroutine routine) {
    teile().routinen[name] = std::move(routine);
    neuZeichnen();
}

void BandroutineEintragen(const QString& name, Bandroutine routine) {
    teile().bandroutinen[name] = std::move(routine);
    neuZeichnen();
}

void SicherungsroutineEintragen(Sicherungsroutine routine) {
    teile().sicherung = std::move(routine);
    neuZeichnen();
}

void ProgrammteilAustragen(const QString& name) {
    // The backup routine has its own field outside the maps, so its name needs this extra test.
    if (name == kSichern) teile().sicherung = nullptr;
    teile().fenster.erase(name);
    teile().routinen.erase(name);
    teile().bandroutinen.erase(name);
    neuZeichnen();
}

void ProgrammteileLeeren() {
    teile() = Teile();
    neuZeichnen();
}

bool ProgrammteilVorhanden(const QString& name) {
    const Teile& t = teile();
    if (name == kSichern && t.sicherung) return true;
    auto da = [&](const auto& m) {
        auto it = m.find(name);
        // A name registered with an empty function counts as absent.
        return it != m.end() && bool(it->second);
    };
    return da(t.fenster) || da(t.routinen) || da(t.bandroutinen);
}

Fensterfabrik FensterfabrikVon(const QString& fenstername) {
    // Searched with find, because the index operator would add an empty entry for an unknown name.
    auto it = teile().fenster.find(fenstername);
    return it == teile().fenster.end() ? Fensterfabrik() : it->second;
}

Programmroutine ProgrammroutineVon(const QString& name) {
    auto it = teile().routinen.find(name);
    return it == teile().routinen.end() ? Programmroutine() : it->second;
}

Bandroutine BandroutineVon(const QString& name) {
    auto it = teile().bandroutinen.find(name);
    return it == teile().bandroutinen.end() ? Bandroutine() : it->second;
}

Sicherungsroutine SicherungsroutineVon() { return teile().sicherung; }
