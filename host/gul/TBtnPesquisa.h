#pragma once

#include "db/TDataSet.h" // TDataSource.h needs it whole
#include "db/TDataSource.h"
#include "rtl/AnsiString.h"
#include "vcl/TSpeedButton.h"

#include <QList>
#include <QPointer>
#include <QWidget>

namespace gul {

// The lookup button: a speed button (Glyph with NumGlyphs 2, the second image while disabled)
// that names what its lookup offers: the control it belongs to (Associate), the list's title,
// its data source and the text for a list with no rows. The lookup itself runs from OnClick.
// It stays above the controls it stands over, so a button placed over its Associate (a radio
// button's caption line) is seen and clicked.
//
// The button never takes the focus; its Associate does, and there F4 or Alt+Down is a click of
// the button while the button is enabled (its OnClick runs as for a click). Every other key,
// Space among them, stays the Associate's. The codes its group's list holds (ShowList) are told
// on the Associate's tooltip and, while the Associate is checked, by ChosenSummary for the frame.
class TBtnPesquisa : public vcl::TSpeedButton {
    Q_OBJECT
    Q_PROPERTY(QWidget* Associate READ Associate WRITE SetAssociate)
    Q_PROPERTY(rtl::AnsiString Title READ Title WRITE SetTitle)
    Q_PROPERTY(db::TDataSource* DataSource READ DataSource WRITE SetDataSource)
    Q_PROPERTY(rtl::AnsiString EmptyError READ EmptyError WRITE SetEmptyError)

public:
    explicit TBtnPesquisa(QWidget* parent = nullptr);

    QWidget* Associate() const { return associate_; }
    void SetAssociate(QWidget* associate);
    rtl::AnsiString Title() const { return title_; }
    void SetTitle(const rtl::AnsiString& title) { title_ = title; }
    db::TDataSource* DataSource() const { return dataSource_; }
    void SetDataSource(db::TDataSource* dataSource) { dataSource_ = dataSource; }
    rtl::AnsiString EmptyError() const { return emptyError_; }
    void SetEmptyError(const rtl::AnsiString& text) { emptyError_ = text; }

    // The group's code list as it now stands ("_01__03_"), to be shown to the user.
    void ShowList(const rtl::AnsiString& list);
    QList<rtl::AnsiString> ShownCodes() const { return shownCodes_; }
    // "Empresa: 01, 03" (the caption of the Associate's group, then the codes) while the
    // Associate is checked and the list holds a code; empty otherwise.
    QString ChosenSummary() const;

signals:
    // What ChosenSummary gives may have changed.
    void ChosenChanged();

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool startsLookup(const QKeyEvent& key) const;
    QString groupCaption() const;
    QString codesText() const;
    void updateAssociateTip();

    QPointer<QWidget> associate_;
    rtl::AnsiString title_;
    QPointer<db::TDataSource> dataSource_;
    rtl::AnsiString emptyError_;
    QList<rtl::AnsiString> shownCodes_;
};

} // namespace gul
