#pragma once

#include "TTestBaseForm.h"

#include "vcl/TCustomMaskEdit.h"

// Derived from the base form, with a definition of its own: it replaces the combo's items, adds
// a label that refers to an edit defined after it, and publishes handlers of the base's names.
class TTestDerivedForm : public TTestBaseForm {
    Q_OBJECT
    Q_PROPERTY(vcl::TLabel* lblReferencia MEMBER lblReferencia)
    Q_PROPERTY(vcl::TCustomMaskEdit* edtDepois MEMBER edtDepois)

public:
    Q_INVOKABLE explicit TTestDerivedForm(QWidget* parent = nullptr);

    // Takes the place of the base's FormCreate and calls it first.
    Q_INVOKABLE void FormCreate(QObject* Sender);
    // Takes the place of the base's handler without calling it.
    Q_INVOKABLE void rbtListaClick(QObject* Sender);

    vcl::TLabel* lblReferencia = nullptr;
    vcl::TCustomMaskEdit* edtDepois = nullptr;
};
