/*
 * Builds the row of controls for searching the report and turns clicks and keys into signals. It
 * does no searching itself: whoever listens gets the text changes, the steps to the previous or
 * next match and the closing, and hands back the wording of the count through setCountText(). The
 * bar starts hidden, open() shows it, and shut() is the common way out for the button and Esc.
 */
#include "qr/PreviewFindBar.h"

#include <QBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

namespace qr {

// The layout has to exist before addButton() is called, since the buttons are added to it and
// stand in the order they are made. watchKeys() has to come after the last child is created.
PreviewFindBar::PreviewFindBar(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("pnlProcurar"));
    setAccessibleName(QStringLiteral("Procurar no relatório"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* label = new QLabel(QStringLiteral("&Procurar:"), this);
    edit_ = new QLineEdit(this);
    edit_->setObjectName(QStringLiteral("edtProcurar"));
    edit_->setAccessibleName(QStringLiteral("Texto procurado"));
    edit_->setPlaceholderText(QStringLiteral("Texto a procurar em todas as páginas"));
    edit_->setClearButtonEnabled(true);
    // Qt makes the clear button as a tool button inside the field once it is enabled, so it is
    // looked up after that call.
    for (QToolButton* clear : edit_->findChildren<QToolButton*>())
        clear->setAccessibleName(QStringLiteral("Limpar o texto procurado"));
    label->setBuddy(edit_);
    layout->addWidget(label);
    layout->addWidget(edit_, 1);
    QPushButton* previous = addButton("btnOcorrenciaAnterior", QStringLiteral("Anterior"),
                                      QStringLiteral("Ocorrência anterior (Shift+F3)"),
                                      QStringLiteral("Ocorrência anterior"));
    QPushButton* next =
        addButton("btnProximaOcorrencia", QStringLiteral("Próxima"),
                  QStringLiteral("Próxima ocorrência (F3)"), QStringLiteral("Próxima ocorrência"));
    count_ = new QLabel(this);
    count_->setObjectName(QStringLiteral("lblOcorrencias"));
    count_->setAccessibleName(QStringLiteral("Ocorrências"));
    layout->addWidget(count_);
    QPushButton* closing =
        addButton("btnFecharProcura", QStringLiteral("×"), QStringLiteral("Fechar a procura (Esc)"),
                  QStringLiteral("Fechar a procura"));
    // The field and the step buttons are joined straight to the bar's own signals.
    connect(edit_, &QLineEdit::textChanged, this, &PreviewFindBar::textChanged);
    connect(previous, &QPushButton::clicked, this, &PreviewFindBar::previous);
    connect(next, &QPushButton::clicked, this, &PreviewFindBar::next);
    connect(closing, &QPushButton::clicked, this, &PreviewFindBar::shut);
    watchKeys();
    hide();
}

// Works on a bar already open too: the old text is selected, so typing replaces it.
void PreviewFindBar::open()
{
    show();
    edit_->setFocus(Qt::ShortcutFocusReason);
    edit_->selectAll();
}

QString PreviewFindBar::text() const
{
    return edit_->text();
}

void PreviewFindBar::setCountText(const QString& text)
{
    count_->setText(text);
}

QPushButton* PreviewFindBar::addButton(const char* name, const QString& text, const QString& tip,
                                       const QString& accessibleName)
{
    auto* made = new QPushButton(text, this);
    made->setObjectName(QString::fromLatin1(name));
    made->setToolTip(tip);
    made->setAccessibleName(accessibleName);
    // A click on the button leaves the focus in the text field, where Enter goes on stepping
    // through the matches.
    made->setFocusPolicy(Qt::TabFocus);
    layout()->addWidget(made);
    return made;
}

// Esc, Enter and Shift+Enter are the bar's own wherever its focus is: taken before any
// shortcut of the window sees them.
void PreviewFindBar::watchKeys()
{
    // The search is recursive and so reaches the clear button inside the field. A child made after
    // this call would not be watched.
    for (QWidget* child : findChildren<QWidget*>())
        child->installEventFilter(this);
}

bool PreviewFindBar::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::ShortcutOverride && event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    const bool escape = key->key() == Qt::Key_Escape;
    // Enter counts just in the text field; on a button it passes through to the button.
    const bool enter =
        watched == edit_ && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter);
    if (!escape && !enter)
        return QWidget::eventFilter(watched, event);
    if (event->type() == QEvent::ShortcutOverride) {
        // Qt offers a key as ShortcutOverride before trying shortcuts. Accepting it makes the key
        // arrive as a plain KeyPress, and the action waits for that event so it runs once per
        // press.
        event->accept();
        return false;
    }
    if (escape)
        shut();
    else if (key->modifiers() & Qt::ShiftModifier)
        emit previous();
    else
        emit next();
    return true;
}

// Hides before signalling, so whoever handles closed() finds the bar already gone.
void PreviewFindBar::shut()
{
    hide();
    emit closed();
}

} // namespace qr
