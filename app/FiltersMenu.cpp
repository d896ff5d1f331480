/*
 * Builds a menu of saved filters for the active report screen and carries out its commands. The
 * menu is rebuilt each time it is about to show, so its entries follow the store and the screen of
 * that moment. A command is put off to a later turn of the event loop and then looks up the active
 * screen again. Two paths run unasked: a screen's first activation records its defaults and may
 * apply its last filter, and its hiding or the host's closing may keep the current one. Failures
 * of commands go to the application's exception handler, those of the unasked paths to a notice.
 */
#include "FiltersMenu.h"

#include "ScreenFilter.h"

#include "frm/Dadosgerrel.h"
#include "rtl/Exception.h"
#include "vcl/TApplication.h"

#include <QAction>
#include <QEvent>
#include <QInputDialog>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <utility>

namespace {

const QString kTitle = QStringLiteral("Filtros");

// A name as a menu shows it: an "&" of its own is no mnemonic.
QString shownName(const QString& name)
{
    return QString(name).replace(u'&', QStringLiteral("&&"));
}

QString windowTitle()
{
    return vcl::Application() ? vcl::Application()->Title().toUnicode() : kTitle;
}

void tell(vcl::MessagePresenter::Kind kind, const QString& text)
{
    if (vcl::Application())
        vcl::Application()->Presenter().show(kind, windowTitle(), text);
}

} // namespace

FiltersMenu::FiltersMenu(QMdiArea* area, SavedFilterStore store, Today today, QWidget* parent)
    : QMenu(QStringLiteral("Fil&tros"), parent), area_(area), store_(std::move(store)),
      today_(std::move(today))
{
    setObjectName(QStringLiteral("mnuFiltros"));
    connect(this, &QMenu::aboutToShow, this, &FiltersMenu::rebuild);
    connect(area_, &QMdiArea::subWindowActivated, this, &FiltersMenu::screenActivated);
    // Fills the menu once now, so its actions exist before aboutToShow is first emitted.
    rebuild();
}

// Null when no child window is active or when the active one is no report screen, so the callers
// test the result before using it.
frm::TfrmDadosGerRel* FiltersMenu::activeScreen() const
{
    const QMdiSubWindow* window = area_->activeSubWindow();
    return window ? qobject_cast<frm::TfrmDadosGerRel*>(window->widget()) : nullptr;
}

void FiltersMenu::rebuild()
{
    // clear() deletes the actions the menu owns, so a pointer to one does not outlast a rebuild;
    // code that needs an action can find it by its object name.
    clear();
    frm::TfrmDadosGerRel* screen = activeScreen();
    QAction* save = addAction(QStringLiteral("&Salvar filtro atual…"), this,
                              [this] { later([this] { saveCurrent(); }); });
    save->setObjectName(QStringLiteral("actSalvarFiltro"));
    save->setEnabled(screen != nullptr);
    addSeparator();
    // Guarded on its own, so a failure to read the store is shown and the rest of the menu is
    // still built.
    if (screen)
        guarded([this, screen] { addFilterActions(*screen); });
    addSeparator();
    QAction* rename =
        addAction(QStringLiteral("Re&nomear…"), this, [this] { later([this] { renameOne(); }); });
    rename->setObjectName(QStringLiteral("actRenomearFiltro"));
    QAction* remove =
        addAction(QStringLiteral("&Excluir…"), this, [this] { later([this] { deleteOne(); }); });
    remove->setObjectName(QStringLiteral("actExcluirFiltro"));
    QAction* restore = addAction(QStringLiteral("&Restaurar padrão"), this,
                                 [this] { later([this] { restoreDefaults(); }); });
    restore->setObjectName(QStringLiteral("actRestaurarPadrao"));
    addSeparator();
    QAction* opens = addAction(QStringLiteral("Abrir com o ú&ltimo filtro"));
    opens->setObjectName(QStringLiteral("actAbrirComUltimo"));
    opens->setCheckable(true);
    for (QAction* action : {rename, remove, restore, opens})
        action->setEnabled(screen != nullptr);
    if (screen)
        guarded([&] { opens->setChecked(store_.opensWithLast(ScreenFilter::screenKey(*screen))); });
    // Connected only after the box has its stored state. Connected earlier, setChecked() above
    // would emit toggled and write the setting back merely because the menu was opened.
    connect(opens, &QAction::toggled, this,
            [this](bool checked) { later([this, checked] { setOpensWithLast(checked); }); });
}

// The first nine by their number, for the keyboard.
void FiltersMenu::addFilterActions(frm::TfrmDadosGerRel& screen)
{
    const QList<SavedFilterStore::Filter> filters = store_.list(ScreenFilter::screenKey(screen));
    if (filters.isEmpty()) {
        addAction(QStringLiteral("(nenhum filtro salvo)"))->setEnabled(false);
        return;
    }
    for (int i = 0; i < filters.size(); ++i) {
        const SavedFilterStore::Filter& filter = filters.at(i);
        // The first filter, named "A&B" with the period "Mês passado", becomes "&1 A&&B (Mês
        // passado)": the doubled "&" shows as one, and the single one makes 1 the mnemonic.
        QString text = shownName(filter.name);
        if (const QString period = ScreenFilter::periodCaption(filter.document); !period.isEmpty())
            text += QStringLiteral(" (%1)").arg(period);
        if (i < 9)
            text = QStringLiteral("&%1 %2").arg(i + 1).arg(text);
        // The lambda holds its own copy of the name, since the list it comes from ends with this
        // method.
        QAction* action = addAction(
            text, this, [this, name = filter.name] { later([this, name] { applyNamed(name); }); });
        action->setObjectName(QStringLiteral("actFiltro%1").arg(i + 1));
        // The name as stored, because the action's text carries the escapes, the number and the
        // period.
        action->setData(filter.name);
    }
}

// Nothing thrown by the work leaves this method's try block uncaught, which matters because the
// callers are run from Qt's event loop and signals, and an exception must not travel through
// those.
void FiltersMenu::guarded(const std::function<void()>& work)
{
    try {
        work();
    } catch (const rtl::EAbort&) {
        // the operation was ended after its message was shown
    } catch (...) {
        if (vcl::Application())
            vcl::Application()->HandleException(std::current_exception());
    }
}

void FiltersMenu::later(std::function<void()> work)
{
    // With this as the context object, the pending call is dropped if the menu is destroyed first.
    QTimer::singleShot(0, this, [this, work = std::move(work)] { guarded(work); });
}

void FiltersMenu::noticed(const std::function<void()>& work)
{
    try {
        work();
    } catch (const rtl::Exception& e) {
        if (vcl::Application())
            vcl::Application()->Presenter().notify(vcl::MessagePresenter::Kind::Warning,
                                                   windowTitle(), e.message());
    }
}

// The signal comes with each activation, and with null when no window is active. Presence in
// defaults_ marks a screen as already seen, so its defaults are captured, its event filter
// installed and its last filter applied only once.
void FiltersMenu::screenActivated(QMdiSubWindow* window)
{
    auto* screen = window ? qobject_cast<frm::TfrmDadosGerRel*>(window->widget()) : nullptr;
    if (!screen || defaults_.contains(screen))
        return;
    // Made and shown, not yet touched by anyone.
    defaults_.insert(screen, ScreenFilter::capture(*screen, QDate()));
    screen->installEventFilter(this);
    // The entry is keyed by address. Left behind, it would make a new screen created at the same
    // address look already seen. The pointer serves only as a key here, as the object is being
    // destroyed.
    connect(screen, &QObject::destroyed, this, [this, screen] { defaults_.remove(screen); });
    // Once the activation's handlers have run: the lookups then offer the operator's codes.
    QTimer::singleShot(0, this, [this, target = QPointer(screen)] {
        // The screen may have been freed between its activation and this call; the QPointer is
        // then null.
        if (target)
            noticed([this, &target] { openWithLast(*target); });
    });
}

void FiltersMenu::openWithLast(frm::TfrmDadosGerRel& screen)
{
    const QString key = ScreenFilter::screenKey(screen);
    if (!store_.opensWithLast(key))
        return;
    // Marked before the last filter is looked up, so a screen that has none yet still gets its
    // filter kept when it is left.
    opensWithLast_.insert(key);
    if (const std::optional<QByteArray> last = store_.last(key))
        apply(screen, *last, QStringLiteral("Último filtro"));
}

bool FiltersMenu::eventFilter(QObject* watched, QEvent* event)
{
    // A screen being freed is no report screen any more by the time its widget hides.
    if (event->type() == QEvent::Hide)
        if (auto* screen = qobject_cast<frm::TfrmDadosGerRel*>(watched))
            noticed([this, screen] { keepLast(*screen); });
    // The event is only watched: false lets it go on to the screen.
    return false;
}

void FiltersMenu::keepLastFilters()
{
    // Takes only the screens that were activated at least once, as recorded in defaults_. Each has
    // its own noticed() call, so an rtl::Exception from one does not keep the others from being
    // saved.
    for (QMdiSubWindow* window : area_->subWindowList())
        if (auto* screen = qobject_cast<frm::TfrmDadosGerRel*>(window->widget());
            screen && defaults_.contains(screen))
            noticed([this, screen] { keepLast(*screen); });
}

void FiltersMenu::keepLast(frm::TfrmDadosGerRel& screen)
{
    const QString key = ScreenFilter::screenKey(screen);
    // The choice comes from the set in memory, which openWithLast() and setOpensWithLast()
    // maintain, and not from the store. A screen whose key is not in the set is left alone.
    if (opensWithLast_.contains(key))
        store_.saveLast(key, ScreenFilter::capture(screen, today_()));
}

void FiltersMenu::apply(frm::TfrmDadosGerRel& screen, const QByteArray& document,
                        const QString& name)
{
    // The returned text is a remark for the operator, empty when there is none. It is told as a
    // notice, so the work goes on.
    const QString notice = ScreenFilter::apply(screen, document, today_(), name);
    if (!notice.isEmpty() && vcl::Application())
        vcl::Application()->Presenter().notify(vcl::MessagePresenter::Kind::Warning, windowTitle(),
                                               notice);
}

void FiltersMenu::saveCurrent()
{
    frm::TfrmDadosGerRel* screen = activeScreen();
    if (!screen)
        return;
    // Captured before the dialog opens: the period in the prompt and the filter saved below come
    // from this same document.
    const QByteArray document = ScreenFilter::capture(*screen, today_());
    QString prompt = QStringLiteral("Nome do filtro:");
    if (const QString period = ScreenFilter::periodCaption(document); !period.isEmpty())
        prompt = QStringLiteral("Os vencimentos ficam como \"%1\", vistos do dia em que o filtro "
                                "for aplicado.\n\n%2")
                     .arg(period, prompt);
    QInputDialog dialog(this->parentWidget());
    dialog.setObjectName(QStringLiteral("dlgSalvarFiltro"));
    dialog.setWindowTitle(QStringLiteral("Salvar filtro"));
    dialog.setLabelText(prompt);
    dialog.setOkButtonText(QStringLiteral("Salvar"));
    dialog.setCancelButtonText(QStringLiteral("Cancelar"));
    if (dialog.exec() != QDialog::Accepted)
        return;
    // Trimmed before it is checked, looked up and saved, so " Despesas " and "Despesas" are one
    // name in all three steps.
    const QString name = dialog.textValue().trimmed();
    if (const QString problem = SavedFilterStore::nameProblem(name); !problem.isEmpty()) {
        tell(vcl::MessagePresenter::Kind::Error,
             QStringLiteral("O filtro não foi salvo. %1").arg(problem));
        return;
    }
    const QString key = ScreenFilter::screenKey(*screen);
    // find() serves as an existence test here. The question is asked only for a name already
    // taken, and declining leaves the stored filter as it was.
    if (store_.find(key, name) &&
        !confirm(
            QStringLiteral("Já há um filtro \"%1\". Substituí-lo pelo filtro atual?").arg(name)))
        return;
    store_.save(key, name, document);
    if (vcl::Application())
        vcl::Application()->Presenter().notify(vcl::MessagePresenter::Kind::Information,
                                               windowTitle(),
                                               QStringLiteral("Filtro \"%1\" salvo.").arg(name));
}

void FiltersMenu::applyNamed(const QString& name)
{
    frm::TfrmDadosGerRel* screen = activeScreen();
    if (!screen)
        return;
    const std::optional<QByteArray> document = store_.find(ScreenFilter::screenKey(*screen), name);
    // The menu carries only names, so the filter may have gone from the store since the menu was
    // built. The exception reaches the operator through guarded().
    if (!document)
        throw rtl::Exception(QStringLiteral("O filtro \"%1\" não existe mais.").arg(name));
    apply(*screen, *document, name);
}

// Returns the chosen name, or an empty string when no report screen is active, when the screen has
// no filters or when the dialog is cancelled. Callers take the empty string as the sign to stop.
QString FiltersMenu::chooseFilter(const QString& title, const QString& objectName)
{
    frm::TfrmDadosGerRel* screen = activeScreen();
    if (!screen)
        return {};
    QStringList names;
    for (const SavedFilterStore::Filter& filter : store_.list(ScreenFilter::screenKey(*screen)))
        names.append(filter.name);
    if (names.isEmpty()) {
        tell(vcl::MessagePresenter::Kind::Information,
             QStringLiteral("Não há filtros salvos para esta tela."));
        return {};
    }
    QInputDialog dialog(this->parentWidget());
    dialog.setObjectName(objectName);
    dialog.setWindowTitle(title);
    dialog.setLabelText(QStringLiteral("Filtro:"));
    dialog.setComboBoxItems(names);
    // Not editable, so the answer can only be one of the names listed.
    dialog.setComboBoxEditable(false);
    dialog.setOkButtonText(QStringLiteral("OK"));
    dialog.setCancelButtonText(QStringLiteral("Cancelar"));
    if (dialog.exec() != QDialog::Accepted)
        return {};
    return dialog.textValue();
}

bool FiltersMenu::confirm(const QString& question)
{
    QMessageBox box(QMessageBox::Question, windowTitle(), question, QMessageBox::NoButton,
                    this->parentWidget());
    box.setObjectName(QStringLiteral("dlgConfirmarFiltro"));
    QPushButton* yes = box.addButton(QStringLiteral("&Sim"), QMessageBox::YesRole);
    QPushButton* no = box.addButton(QStringLiteral("&Não"), QMessageBox::NoRole);
    // Enter on the untouched box answers no, and any outcome but the yes button, closing the box
    // included, gives false.
    box.setDefaultButton(no);
    box.exec();
    return box.clickedButton() == yes;
}

void FiltersMenu::renameOne()
{
    const QString from =
        chooseFilter(QStringLiteral("Renomear filtro"), QStringLiteral("dlgRenomearFiltro"));
    // chooseFilter() returns only the name, so the screen is looked up again once its dialog has
    // closed.
    frm::TfrmDadosGerRel* screen = activeScreen();
    if (from.isEmpty() || !screen)
        return;
    QInputDialog dialog(this->parentWidget());
    dialog.setObjectName(QStringLiteral("dlgNovoNomeFiltro"));
    dialog.setWindowTitle(QStringLiteral("Renomear filtro"));
    dialog.setLabelText(QStringLiteral("Novo nome de \"%1\":").arg(from));
    dialog.setTextValue(from);
    dialog.setOkButtonText(QStringLiteral("OK"));
    dialog.setCancelButtonText(QStringLiteral("Cancelar"));
    if (dialog.exec() != QDialog::Accepted)
        return;
    store_.rename(ScreenFilter::screenKey(*screen), from, dialog.textValue());
}

void FiltersMenu::deleteOne()
{
    const QString name =
        chooseFilter(QStringLiteral("Excluir filtro"), QStringLiteral("dlgExcluirFiltro"));
    frm::TfrmDadosGerRel* screen = activeScreen();
    // The tests run from left to right, so the question is asked only when there is both a name to
    // delete and a screen it belongs to.
    if (name.isEmpty() || !screen || !confirm(QStringLiteral("Excluir o filtro \"%1\"?").arg(name)))
        return;
    store_.remove(ScreenFilter::screenKey(*screen), name);
}

void FiltersMenu::restoreDefaults()
{
    frm::TfrmDadosGerRel* screen = activeScreen();
    if (!screen)
        return;
    // value() gives an empty document for a screen that was never recorded, and then nothing is
    // applied.
    const QByteArray defaults = defaults_.value(screen);
    if (!defaults.isEmpty())
        apply(*screen, defaults, QStringLiteral("padrão"));
}

void FiltersMenu::setOpensWithLast(bool opens)
{
    frm::TfrmDadosGerRel* screen = activeScreen();
    if (!screen)
        return;
    const QString key = ScreenFilter::screenKey(*screen);
    // The store is written first: if that throws, the set in memory keeps its former state.
    store_.setOpensWithLast(key, opens);
    if (!opens) {
        opensWithLast_.remove(key);
        return;
    }
    // The key must be in the set before keepLast(), which does nothing otherwise. Keeping the
    // filter at once means there is a last one from the moment the setting is turned on.
    opensWithLast_.insert(key);
    keepLast(*screen);
}
