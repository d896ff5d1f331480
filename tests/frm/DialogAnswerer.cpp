#include "DialogAnswerer.h"

#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrintPreviewDialog>

DialogAnswerer::DialogAnswerer()
{
    connect(&timer_, &QTimer::timeout, this, &DialogAnswerer::look);
    timer_.start(10);
}

QStringList DialogAnswerer::kinds() const
{
    QStringList kinds;
    for (const Seen& dialog : seen_)
        kinds << dialog.kind;
    return kinds;
}

void DialogAnswerer::look()
{
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal || modal == answered_ || !modal->isVisible())
        return;
    answer(modal);
}

// As a person picks it in the dialog's list of file types, which tells the dialog's owner.
void DialogAnswerer::pickFileType(QFileDialog& files) const
{
    auto* types = files.findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
    const int index = types ? types->findText(nameFilter_) : -1;
    if (index < 0) {
        qWarning("the file dialog offers no file type \"%s\"", qPrintable(nameFilter_));
        return;
    }
    types->setCurrentIndex(index);
    emit types->activated(index);
    emit types->textActivated(nameFilter_);
}

void DialogAnswerer::answer(QWidget* dialog)
{
    if (auto* files = qobject_cast<QFileDialog*>(dialog)) {
        // The dialog puts the offered name in once it has read its folder; a person answers
        // after that, typing over it.
        auto* nameEdit = files->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        if (!nameEdit || nameEdit->text().isEmpty())
            return;
        answered_ = dialog;
        seen_.append({QStringLiteral("file"),
                      files->windowTitle(),
                      {},
                      files->directory().filePath(nameEdit->text())});
        if (fileName_.isEmpty()) {
            files->reject();
            return;
        }
        if (!nameFilter_.isEmpty())
            pickFileType(*files);
        nameEdit->setText(fileName_);
        // What the dialog's Save button does.
        QMetaObject::invokeMethod(files, "accept");
        return;
    }
    if (auto* input = qobject_cast<QInputDialog*>(dialog)) {
        answered_ = dialog;
        seen_.append({QStringLiteral("input"), input->windowTitle(), input->labelText(), {}});
        if (inputText_.isEmpty()) {
            input->reject();
            return;
        }
        input->setTextValue(inputText_);
        input->accept();
        return;
    }
    if (auto* preview = qobject_cast<QPrintPreviewDialog*>(dialog)) {
        answered_ = dialog;
        seen_.append({QStringLiteral("preview"), preview->windowTitle(), {}, {}});
        preview->reject();
    }
    if (auto* printer = qobject_cast<QPrintDialog*>(dialog)) {
        answered_ = dialog;
        seen_.append({QStringLiteral("print"), printer->windowTitle(), {}, {}});
        printer->reject();
    }
    // Anything else (the run's progress) goes on by itself.
}
