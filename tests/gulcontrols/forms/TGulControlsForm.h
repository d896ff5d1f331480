#pragma once

#include "db/TDataSet.h"
#include "db/TDataSource.h"
#include "gul/TBtnPesquisa.h"
#include "gul/TDateEditPlus.h"
#include "gul/TNumberEdit.h"
#include "vcl/TForm.h"
#include "vcl/TGroupBox.h"
#include "vcl/TRadioButton.h"

#include <QStringList>

// A window with the controls of _gul set as the report screens set them, made from its
// definition through the class registry. Leaving a date edit checks its date; the number edits
// pass every key to the host's limit check (10 digits, 2 decimals). Each handler notes what
// ran, so a test sees whether a check ended the operation before the handler's end.
class TGulControlsForm : public vcl::TForm {
    Q_OBJECT
    Q_PROPERTY(vcl::TGroupBox* grbDatas MEMBER grbDatas)
    Q_PROPERTY(gul::TDateEditPlus* depInicio MEMBER depInicio)
    Q_PROPERTY(gul::TDateEditPlus* depFim MEMBER depFim)
    Q_PROPERTY(vcl::TGroupBox* grbValores MEMBER grbValores)
    Q_PROPERTY(gul::TNumberEdit* nedInicio MEMBER nedInicio)
    Q_PROPERTY(gul::TNumberEdit* nedFim MEMBER nedFim)
    Q_PROPERTY(vcl::TGroupBox* grbLista MEMBER grbLista)
    Q_PROPERTY(vcl::TRadioButton* rbtTodas MEMBER rbtTodas)
    Q_PROPERTY(vcl::TRadioButton* rbtLista MEMBER rbtLista)
    Q_PROPERTY(gul::TBtnPesquisa* btnLista MEMBER btnLista)
    Q_PROPERTY(db::TDataSource* dtsLista MEMBER dtsLista)

public:
    Q_INVOKABLE explicit TGulControlsForm(QWidget* parent = nullptr);

    const QStringList& events() const { return events_; }
    void clearEvents() { events_.clear(); }

    Q_INVOKABLE void depExit(QObject* Sender);
    Q_INVOKABLE void nedKeyPress(QObject* Sender, char& Key);
    Q_INVOKABLE void nedExit(QObject* Sender);
    Q_INVOKABLE void btnListaClick(QObject* Sender);

    vcl::TGroupBox* grbDatas = nullptr;
    gul::TDateEditPlus* depInicio = nullptr;
    gul::TDateEditPlus* depFim = nullptr;
    vcl::TGroupBox* grbValores = nullptr;
    gul::TNumberEdit* nedInicio = nullptr;
    gul::TNumberEdit* nedFim = nullptr;
    vcl::TGroupBox* grbLista = nullptr;
    vcl::TRadioButton* rbtTodas = nullptr;
    vcl::TRadioButton* rbtLista = nullptr;
    gul::TBtnPesquisa* btnLista = nullptr;
    db::TDataSource* dtsLista = nullptr;

private:
    QStringList events_;
};
