#pragma once

#include "db/TDataSet.h" // TDataSource.h needs it whole
#include "db/TDataSource.h"
#include "rtl/AnsiString.h"
#include "vcl/TSpeedButton.h"

#include <QPointer>
#include <QWidget>

namespace gul {

// The lookup button: a speed button (Glyph with NumGlyphs 2, the second image while disabled)
// that names what its lookup offers: the control it belongs to (Associate), the list's title,
// its data source and the text for a list with no rows. The lookup itself runs from OnClick.
// It stays above the controls it stands over, so a button placed over its Associate (a radio
// button's caption line) is seen and clicked.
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

protected:
    bool event(QEvent* event) override;

private:
    QPointer<QWidget> associate_;
    rtl::AnsiString title_;
    QPointer<db::TDataSource> dataSource_;
    rtl::AnsiString emptyError_;
};

} // namespace gul
