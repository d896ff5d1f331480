#pragma once

#include "frm/Dadosgerrel.h"

#include "db/TParams.h"

#include <QList>
#include <QStringList>

// A report screen as a module writes one: it derives the base report screen, places its filter
// (one group box) in grbDadosRel, replaces msgPadrao's list with the base's keys and one of its
// own, and takes FormCreate and FormActivate, calling the base's first. Its hook records the
// parameters it was given and either fills the declared ones or, with `abortRun`, stops the run
// with its message as a module's check does.
class TTestReportScreen : public frm::TfrmDadosGerRel {
    Q_OBJECT
    Q_PROPERTY(vcl::TGroupBox* grbTeste MEMBER grbTeste)

public:
    Q_INVOKABLE explicit TTestReportScreen(QWidget* parent = nullptr);

    Q_INVOKABLE void FormCreate(QObject* Sender);
    Q_INVOKABLE void FormActivate(QObject* Sender);
    Q_INVOKABLE void rpddPadraoBeforeGetQueryParams(db::TParams* Params, bool& Value);

    vcl::TGroupBox* grbTeste = nullptr;

    // What ran, each handler with the number of reports listed once the base's handler returned.
    QStringList events;
    // The parameter names of each call of the hook.
    QList<QStringList> hookCalls;
    bool abortRun = false;
};
