// The frame's "Filtros" menu driven by the keyboard alone, on the real screen in the host's frame:
// a filter saved under a name, applied, renamed and deleted, a name the system cannot keep, the
// screen's own values restored and the choice to open with the last filter.
// CTest runs each function in a process of its own.
#include "ScreenTestEnvironment.h"

#include "FiltersMenu.h"
#include "HostWindow.h"
#include "SavedFilterStore.h"
#include "ScreenFilter.h"

#include "vcl/TApplication.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QMdiArea>
#include <QMenu>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QWindow>

using Cli_ksv71400::TfrmRatDespesa;

namespace {

const QString kScreen = QStringLiteral("Cli_ksv71400::TfrmRatDespesa");

// Keys for whatever has the keyboard: the frame, the menu that popped up, or a modal dialog,
// each step sent once the window it is for is there (and never on a clock of its own).
struct KeyStep {
    QString window; // "frame", "menu", or a dialog's object name
    QString keys;   // a key sequence ("Alt+T"), or text to type after "type:"
};

class Keyboard : public QObject {
public:
    Keyboard(QWidget* frame, QList<KeyStep> steps) : frame_(frame), steps_(std::move(steps))
    {
        connect(&timer_, &QTimer::timeout, this, &Keyboard::next);
        timer_.start(20);
        deadline_.setRemainingTime(kGiveUpMs);
    }
    bool done() const { return steps_.isEmpty(); }
    // The window a step waited for in vain; empty while none did.
    const QString& missed() const { return missed_; }

private:
    static constexpr int kGiveUpMs = 20000;

    QWidget* target(const QString& window) const
    {
        if (window == u"frame")
            return QApplication::activeModalWidget() || QApplication::activePopupWidget() ? nullptr
                                                                                          : frame_;
        if (window == u"menu")
            return QApplication::activePopupWidget();
        QWidget* modal = QApplication::activeModalWidget();
        return modal && modal->objectName() == window && modal->isVisible() ? modal : nullptr;
    }

    // The keys go from a timer of their own: one that opens a dialog returns only when it
    // closes, and this one must go on meanwhile.
    void next()
    {
        if (steps_.isEmpty() || sending_)
            return;
        if (deadline_.hasExpired()) {
            giveUp();
            return;
        }
        QPointer<QWidget> window = target(steps_.first().window);
        if (!window)
            return;
        sending_ = true;
        const KeyStep step = steps_.takeFirst();
        deadline_.setRemainingTime(kGiveUpMs);
        QTimer::singleShot(0, this, [this, window, step] {
            sending_ = false;
            if (window)
                send(window, step);
        });
    }

    static void send(QWidget* window, const KeyStep& step)
    {
        QWidget* focus = window->focusWidget() ? window->focusWidget() : window;
        if (step.keys.startsWith(u"type:")) {
            QTest::keyClick(focus, Qt::Key_A, Qt::ControlModifier);
            // Each character as a keyboard sends it, past what Qt Test's key map knows.
            for (const QChar character : step.keys.mid(5))
                QTest::sendKeyEvent(QTest::Click, focus,
                                    static_cast<Qt::Key>(character.toUpper().unicode()),
                                    QString(character), Qt::NoModifier);
            return;
        }
        // Through the window system's way in, as a person's keys come: shortcuts and mnemonics
        // are looked up there.
        const QKeySequence keys(step.keys);
        QWindow* handle = window->window()->windowHandle();
        for (int i = 0; i < keys.count(); ++i)
            QTest::keyClick(handle, keys[i].key(), keys[i].keyboardModifiers());
    }

    // Whatever is open is closed, so the test ends rather than waits.
    void giveUp()
    {
        missed_ = steps_.first().window;
        steps_.clear();
        if (QWidget* popup = QApplication::activePopupWidget())
            popup->close();
        if (QWidget* modal = QApplication::activeModalWidget())
            modal->close();
    }

    QWidget* frame_;
    QList<KeyStep> steps_;
    QTimer timer_;
    QDeadlineTimer deadline_;
    bool sending_ = false;
    QString missed_;
};

} // namespace

class FiltersMenuTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void savesUnderAName();
    void asksBeforeReplacingOne();
    void numbersTheFirstNine();
    void refusesANameTheSystemCannotKeep();
    void appliesOneByItsNumber();
    void renamesOne();
    void deletesOneAfterAsking();
    void restoresTheScreensOwnValues();
    void opensWithTheLastOnceChosen();
    void aScreenOpenedAfreshTakesItsLastFilter();
    void opensAgainAfterACommand();

private:
    void startHost();
    void openScreen();
    void press(const QList<KeyStep>& steps);
    void typeDates(const QString& first, const QString& last);
    SavedFilterStore store() const;

    ScreenTestEnvironment environment_;
    std::unique_ptr<HostWindow> frame_;
    TfrmRatDespesa* screen_ = nullptr;
};

void FiltersMenuTest::init()
{
    startHost();
    openScreen();
}

void FiltersMenuTest::startHost()
{
    QCOMPARE(environment_.start(), QString());
    environment_.writeReports({{QStringLiteral("Datas"), {"DATVENIN", "DATVENFIN"}}});
    frame_ = std::make_unique<HostWindow>();
    auto* menu = new FiltersMenu(
        frame_->mdiArea(), store(), [] { return QDate(2027, 2, 10); }, frame_.get());
    frame_->addScreenMenu(menu);
    connect(frame_.get(), &HostWindow::closing, menu, &FiltersMenu::keepLastFilters);
    vcl::Application()->SetMdiArea(frame_->mdiArea());
    frame_->show();
    frame_->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(frame_.get()));
}

void FiltersMenuTest::openScreen()
{
    screen_ = environment_.open();
    QVERIFY(screen_);
    QTRY_VERIFY(frame_->mdiArea()->activeSubWindow());
}

void FiltersMenuTest::cleanup()
{
    environment_.stop();
    frame_.reset();
    screen_ = nullptr;
}

SavedFilterStore FiltersMenuTest::store() const
{
    return SavedFilterStore(environment_.hostDatabase().connectionName(), QStringLiteral("ANA"));
}

void FiltersMenuTest::press(const QList<KeyStep>& steps)
{
    frame_->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(frame_.get()));
    QTRY_COMPARE(QGuiApplication::focusWindow(), frame_->windowHandle());
    Keyboard keyboard(frame_.get(), steps);
    QTRY_VERIFY_WITH_TIMEOUT(keyboard.done(), 60000);
    QVERIFY2(keyboard.missed().isEmpty(), qPrintable(keyboard.missed()));
    QTRY_VERIFY(!QApplication::activeModalWidget() && !QApplication::activePopupWidget());
}

void FiltersMenuTest::typeDates(const QString& first, const QString& last)
{
    for (auto [edit, text] :
         {std::pair{screen_->depDtVenIni, first}, {screen_->depDtVenFim, last}}) {
        QTest::keyClick(edit, Qt::Key_Home);
        QTest::keyClicks(edit, text);
    }
}

void FiltersMenuTest::savesUnderAName()
{
    typeDates(QStringLiteral("01012027"), QStringLiteral("31012027"));
    press({{"frame", "Alt+T"},
           {"menu", "S"},
           {"dlgSalvarFiltro", "type:Fechamento de março"},
           {"dlgSalvarFiltro", "Return"}});
    const std::optional<QByteArray> saved =
        store().find(kScreen, QStringLiteral("Fechamento de março"));
    QVERIFY(saved);
    QCOMPARE(ScreenFilter::periodCaption(*saved), QStringLiteral("Mês passado"));
}

void FiltersMenuTest::asksBeforeReplacingOne()
{
    typeDates(QStringLiteral("05012027"), QStringLiteral("20012027"));
    const QByteArray kept = ScreenFilter::capture(*screen_, QDate(2027, 2, 10));
    store().save(kScreen, QStringLiteral("Mensal"), kept);
    typeDates(QStringLiteral("01012027"), QStringLiteral("31012027"));
    const QList<KeyStep> saveAsMensal{{"frame", "Alt+T"},
                                      {"menu", "S"},
                                      {"dlgSalvarFiltro", "type:Mensal"},
                                      {"dlgSalvarFiltro", "Return"}};
    press(saveAsMensal + QList<KeyStep>{{"dlgConfirmarFiltro", "Alt+N"}});
    QCOMPARE(store().find(kScreen, QStringLiteral("Mensal")), kept);
    press(saveAsMensal + QList<KeyStep>{{"dlgConfirmarFiltro", "Alt+S"}});
    const std::optional<QByteArray> replaced = store().find(kScreen, QStringLiteral("Mensal"));
    QVERIFY(replaced && *replaced != kept);
    QCOMPARE(ScreenFilter::periodCaption(*replaced), QStringLiteral("Mês passado"));
}

// The first nine filters are reached by their digit; a tenth has none.
void FiltersMenuTest::numbersTheFirstNine()
{
    for (int i = 1; i <= 10; ++i)
        store().save(kScreen, QStringLiteral("Filtro %1").arg(i, 2, 10, QLatin1Char('0')),
                     ScreenFilter::capture(*screen_, {}));
    press({{"frame", "Alt+T"}, {"menu", "Escape"}});
    auto* menu = frame_->findChild<FiltersMenu*>();
    const QAction* ninth = menu->findChild<QAction*>(QStringLiteral("actFiltro9"));
    const QAction* tenth = menu->findChild<QAction*>(QStringLiteral("actFiltro10"));
    QVERIFY(ninth && tenth);
    QCOMPARE(ninth->text(), QStringLiteral("&9 Filtro 09"));
    QCOMPARE(tenth->text(), QStringLiteral("Filtro 10"));
}

void FiltersMenuTest::refusesANameTheSystemCannotKeep()
{
    environment_.messages().clear();
    press({{"frame", "Alt+T"},
           {"menu", "S"},
           {"dlgSalvarFiltro", "type:Łódź"},
           {"dlgSalvarFiltro", "Return"}});
    QVERIFY(store().list(kScreen).isEmpty());
    const QStringList told = environment_.messages().texts();
    QCOMPARE(told.size(), 1);
    QVERIFY2(told.first().contains(QStringLiteral("Windows-1252")), qPrintable(told.first()));
}

void FiltersMenuTest::appliesOneByItsNumber()
{
    typeDates(QStringLiteral("05012027"), QStringLiteral("20012027"));
    store().save(kScreen, QStringLiteral("B fixo"),
                 ScreenFilter::capture(*screen_, QDate(2027, 2, 10)));
    typeDates(QStringLiteral("01012027"), QStringLiteral("31012027"));
    store().save(kScreen, QStringLiteral("A mensal"),
                 ScreenFilter::capture(*screen_, QDate(2027, 2, 10)));
    typeDates(QStringLiteral("15062026"), QStringLiteral("16062026"));
    press({{"frame", "Alt+T"}, {"menu", "2"}});
    QCOMPARE(screen_->depDtVenIni->Text().toUnicode(), QStringLiteral("05/01/2027"));
    QCOMPARE(screen_->depDtVenFim->Text().toUnicode(), QStringLiteral("20/01/2027"));
    // The list shows which one is relative.
    auto* menu = frame_->findChild<FiltersMenu*>();
    QVERIFY(menu->findChild<QAction*>(QStringLiteral("actFiltro1"))
                ->text()
                .endsWith(QStringLiteral("(Mês passado)")));
    QVERIFY(!menu->findChild<QAction*>(QStringLiteral("actFiltro2"))->text().contains(u'('));
}

void FiltersMenuTest::renamesOne()
{
    store().save(kScreen, QStringLiteral("Fechamento"), ScreenFilter::capture(*screen_, {}));
    press({{"frame", "Alt+T"},
           {"menu", "N"},
           {"dlgRenomearFiltro", "Return"},
           {"dlgNovoNomeFiltro", "type:Mensal"},
           {"dlgNovoNomeFiltro", "Return"}});
    QVERIFY(!store().find(kScreen, QStringLiteral("Fechamento")));
    QVERIFY(store().find(kScreen, QStringLiteral("Mensal")));
}

void FiltersMenuTest::deletesOneAfterAsking()
{
    store().save(kScreen, QStringLiteral("Mensal"), ScreenFilter::capture(*screen_, {}));
    press({{"frame", "Alt+T"},
           {"menu", "E"},
           {"dlgExcluirFiltro", "Return"},
           {"dlgConfirmarFiltro", "Alt+S"}});
    QVERIFY(store().list(kScreen).isEmpty());
}

void FiltersMenuTest::restoresTheScreensOwnValues()
{
    typeDates(QStringLiteral("01012027"), QStringLiteral("31012027"));
    QTest::mouseClick(screen_->rbtListaCCusto, Qt::LeftButton, {},
                      QPoint(6, screen_->rbtListaCCusto->height() / 2));
    press({{"frame", "Alt+T"}, {"menu", "R"}});
    QCOMPARE(screen_->depDtVenIni->Text().toUnicode().trimmed(), QStringLiteral("/  /"));
    QVERIFY(screen_->rbtTodasCCusto->Checked());
}

void FiltersMenuTest::opensWithTheLastOnceChosen()
{
    QVERIFY(!store().opensWithLast(kScreen));
    press({{"frame", "Alt+T"}, {"menu", "L"}});
    QVERIFY(store().opensWithLast(kScreen));
    // Left as it is when the host closes.
    typeDates(QStringLiteral("03012027"), QStringLiteral("04012027"));
    frame_->close();
    const std::optional<QByteArray> last = store().last(kScreen);
    QVERIFY(last);
    QVERIFY(last->contains("03/01/2027"));
}

void FiltersMenuTest::aScreenOpenedAfreshTakesItsLastFilter()
{
    typeDates(QStringLiteral("01012027"), QStringLiteral("31012027"));
    QTest::mouseClick(screen_->rbtListaCCusto, Qt::LeftButton, {},
                      QPoint(6, screen_->rbtListaCCusto->height() / 2));
    const QByteArray last = ScreenFilter::capture(*screen_, QDate(2027, 2, 10));

    // Another host, another day: the module loaded afresh, its screen made and opened anew.
    cleanup();
    startHost();
    store().saveLast(kScreen, last);
    store().setOpensWithLast(kScreen, true);
    openScreen();
    QTRY_VERIFY(screen_->rbtListaCCusto->Checked());
    QCOMPARE(screen_->depDtVenIni->Text().toUnicode(), QStringLiteral("01/01/2027"));
    QCOMPARE(screen_->depDtVenFim->Text().toUnicode(), QStringLiteral("31/01/2027"));
}

// Its mnemonic is the menu's alone: the screen's "&Fechar" took every second Alt+F.
void FiltersMenuTest::opensAgainAfterACommand()
{
    press({{"frame", "Alt+T"}, {"menu", "R"}});
    press({{"frame", "Alt+T"}, {"menu", "Escape"}});
    press({{"frame", "Alt+T"}, {"menu", "R"}});
}

QTEST_MAIN(FiltersMenuTest)
#include "tst_filtersmenu.moc"
