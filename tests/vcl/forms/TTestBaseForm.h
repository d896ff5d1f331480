#pragma once

#include "vcl/TComboBox.h"
#include "vcl/TForm.h"
#include "vcl/TGroupBox.h"
#include "vcl/TLabel.h"
#include "vcl/TRadioButton.h"

#include <QStringList>

// A small base form: an MDI child with a bold group box (a label and two radio buttons inside)
// and a status combo. Its handlers write what ran into events().
class TTestBaseForm : public vcl::TForm {
    Q_OBJECT
    Q_PROPERTY(vcl::TGroupBox* grbValor MEMBER grbValor)
    Q_PROPERTY(vcl::TLabel* lblValor MEMBER lblValor)
    Q_PROPERTY(vcl::TRadioButton* rbtTodas MEMBER rbtTodas)
    Q_PROPERTY(vcl::TRadioButton* rbtLista MEMBER rbtLista)
    Q_PROPERTY(vcl::TComboBox* cbbStatus MEMBER cbbStatus)

public:
    Q_INVOKABLE explicit TTestBaseForm(QWidget* parent = nullptr);

    const QStringList& events() const { return events_; }
    void clearEvents() { events_.clear(); }

    Q_INVOKABLE void FormCreate(QObject* Sender);
    Q_INVOKABLE void FormActivate(QObject* Sender);
    Q_INVOKABLE void rbtTodasClick(QObject* Sender);
    Q_INVOKABLE void rbtListaClick(QObject* Sender);
    // Keeps the form for a later showing, as the base report screen does.
    Q_INVOKABLE void FormClose(QObject* Sender, vcl::TCloseAction& Action);

    vcl::TGroupBox* grbValor = nullptr;
    vcl::TLabel* lblValor = nullptr;
    vcl::TRadioButton* rbtTodas = nullptr;
    vcl::TRadioButton* rbtLista = nullptr;
    vcl::TComboBox* cbbStatus = nullptr;

protected:
    void record(const QString& event) { events_.append(event); }

private:
    QStringList events_;
};
