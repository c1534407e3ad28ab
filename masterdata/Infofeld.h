#pragma once

#include <QLabel>

#include "platform/ui/Steuerelement.h"

// A display-only field bound to a column: shows the value under its format
// and is never edited.
class Infofeld : public QLabel, public ui::Bindbar {
    Q_OBJECT
    Q_PROPERTY(QString DataField READ dataField WRITE setDataField)
    Q_PROPERTY(QString Tag READ tag WRITE setTag)
public:
    explicit Infofeld(QWidget* parent = nullptr);

    QString dataField() const { return m_dataField; }
    void setDataField(const QString& f) { m_dataField = f; }
    QString tag() const { return m_tag; }
    void setTag(const QString& t) { m_tag = t; }
    QString Format() const { return m_format; }
    void setFormat(const QString& f) { m_format = f; }

    vb::Variant gebundenerWert() const override { return m_wert; }
    void gebundenenWertZeigen(const vb::Variant& wert) override;
    bool DataChanged() const override { return false; }
    void setDataChanged(bool) override {}

    // As tall as an input field of the mask, whatever text it shows.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void DblClick();

protected:
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void changeEvent(QEvent* e) override;

private:
    QString m_dataField, m_tag, m_format;
    vb::Variant m_wert;
    int feldhoehe() const;
    mutable int m_feldhoehe = -1;  // of the font and style last used; -1: not yet known
};
