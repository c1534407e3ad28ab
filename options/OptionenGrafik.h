#pragma once

// The window "Optionen Grafikanzeige": the presets of the chart windows
// (background colour, view angle, rotation, gradient and its colour). The
// caller fills the fields, shows the window modally and takes the values
// back only when the tag of Command1(1) reads "True".

#include <QFrame>
#include <array>
#include <cstdint>
#include <functional>

#include <QMdiSubWindow>

#include "platform/ui/Fenster.h"

class QXXPButton;
struct Grafikvorgaben;
namespace ui {
class ElastischesFeld;
class Kontrollkaestchen;
class Zahlenfeld;
}  // namespace ui

// A field that shows a colour as its background and is chosen by a click.
class Farbfeld : public QFrame {
    Q_OBJECT
public:
    explicit Farbfeld(QWidget* parent = nullptr);
    // An OLE colour (red in the low byte; a system colour keeps its index).
    int32_t BackColor() const { return m_farbe; }
    void setBackColor(int32_t farbe);
    std::function<void()> Click;

protected:
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    int32_t m_farbe = 0xFFFFFF;
};

class OptionenGrafik : public ui::Dialogfenster {
    Q_OBJECT
public:
    explicit OptionenGrafik(QWidget* parent = nullptr);

    ui::ElastischesFeld* ElasticOne1 = nullptr;  // holds the fields and buttons
    ui::ElastischesFeld* ElasticOne2 = nullptr;  // the info text across the top
    std::array<Farbfeld*, 2> Farbe{};            // 0 background, 1 gradient colour
    std::array<ui::Zahlenfeld*, 2> TDBNumber1{}; // 0 view angle, 1 rotation
    ui::Kontrollkaestchen* Check1 = nullptr;
    std::array<QXXPButton*, 3> Command1{};       // Abbruch, OK, auf Grundwerte zurücksetzen

    void Command1_Click(int index);
    void Farbe_Click(int index);

protected:
    void Form_Load() override;
    void Form_KeyDown(int& KeyCode, int Shift) override;
    void closeEvent(QCloseEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void reject() override;

private:
    void verbergen(bool bestaetigt);
    bool m_schliessbox = false;
    bool m_knopf = false;
};

// Fills a new window from the presets, shows it modally and takes the values
// back when the user confirmed; true then.
bool GrafikoptionenBearbeiten(Grafikvorgaben& vorgaben, QWidget* parent = nullptr);
