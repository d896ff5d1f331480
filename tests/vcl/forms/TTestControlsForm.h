#pragma once

#include "vcl/TComboBox.h"
#include "vcl/TCustomMaskEdit.h"
#include "vcl/TForm.h"
#include "vcl/TGroupBox.h"
#include "vcl/TRadioButton.h"
#include "vcl/TSpeedButton.h"

#include <QStringList>

// A window of controls for tests with real key and mouse events. Its definition makes them in an
// order other than their tab order. The key handler of its edits drops "-", turns "a" into "b",
// drops "x" with the silent abort and fails on "!".
class TTestControlsForm : public vcl::TForm {
    Q_OBJECT
    Q_PROPERTY(vcl::TComboBox* cbbPrimeiro MEMBER cbbPrimeiro)
    Q_PROPERTY(vcl::TGroupBox* grbOpcoes MEMBER grbOpcoes)
    Q_PROPERTY(vcl::TRadioButton* rbtUm MEMBER rbtUm)
    Q_PROPERTY(vcl::TRadioButton* rbtDois MEMBER rbtDois)
    Q_PROPERTY(vcl::TGroupBox* grbEdicao MEMBER grbEdicao)
    Q_PROPERTY(vcl::TCustomMaskEdit* edtPrimeiro MEMBER edtPrimeiro)
    Q_PROPERTY(vcl::TCustomMaskEdit* edtSegundo MEMBER edtSegundo)
    Q_PROPERTY(vcl::TCustomMaskEdit* edtData MEMBER edtData)
    Q_PROPERTY(vcl::TSpeedButton* btnPesquisa MEMBER btnPesquisa)

public:
    enum class ClickOutcome { Record, Abort, Fail };

    Q_INVOKABLE explicit TTestControlsForm(QWidget* parent = nullptr);

    const QStringList& events() const { return events_; }
    // edtExit sends the focus back to the edit it left and ends the operation, as a date check
    // does.
    bool holdFocusOnExit = false;
    void clearEvents() { events_.clear(); }
    void setClickOutcome(ClickOutcome outcome) { clickOutcome_ = outcome; }

    Q_INVOKABLE void rbtClick(QObject* Sender);
    Q_INVOKABLE void edtKeyPress(QObject* Sender, char& Key);
    Q_INVOKABLE void edtExit(QObject* Sender);
    Q_INVOKABLE void cbbChange(QObject* Sender);
    Q_INVOKABLE void btnClick(QObject* Sender);

    vcl::TComboBox* cbbPrimeiro = nullptr;
    vcl::TGroupBox* grbOpcoes = nullptr;
    vcl::TRadioButton* rbtUm = nullptr;
    vcl::TRadioButton* rbtDois = nullptr;
    vcl::TGroupBox* grbEdicao = nullptr;
    vcl::TCustomMaskEdit* edtPrimeiro = nullptr;
    vcl::TCustomMaskEdit* edtSegundo = nullptr;
    vcl::TCustomMaskEdit* edtData = nullptr;
    vcl::TSpeedButton* btnPesquisa = nullptr;

private:
    QStringList events_;
    ClickOutcome clickOutcome_ = ClickOutcome::Record;
};
