#pragma once

#include "vcl/MessagePresenter.h"

#include <QStringList>

// The messages of a run without a person: each written to the standard error as it comes, an
// error's and a warning's marked as such, none waiting for an answer. The errors are kept, for
// the run to say it failed.
class BatchPresenter : public vcl::MessagePresenter {
public:
    void show(Kind kind, const QString& title, const QString& text) override;
    void notify(Kind kind, const QString& title, const QString& text) override;

    const QStringList& errors() const { return errors_; }

private:
    void write(Kind kind, const QString& text);

    QStringList errors_;
};
