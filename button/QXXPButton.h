#pragma once

#include <QPushButton>

// The push button that the windows of the program and its libraries use.
class QXXPButton : public QPushButton {
    Q_OBJECT
public:
    explicit QXXPButton(QWidget* parent = nullptr) : QPushButton(parent) {}
};
