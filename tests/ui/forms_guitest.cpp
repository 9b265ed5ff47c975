// The forms on their live widgets: captions, sizes, positions, tab order, accelerators, and
// which keys close them.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <QTimer>
#include <functional>

#include "platform/Paths.h"
#include "support/TestSupport.h"
#include "ui/SpinEdit.h"
#include "ui/fAbout.h"
#include "ui/fMenu.h"
#include "ui/fNavod.h"
#include "ui/fSetup.h"

namespace {

// Keys and focus changes need an active window, so this waits until the form has become one. A
// failed ASSERT returns from this helper alone; the calling test goes on after it.
void ShowActive(QWidget& form) {
    form.show();
    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
}

// The widget that holds the focus, a spin edit for its inner line edit.
QWidget* FocusedControl() {
    QWidget* focused = QApplication::focusWidget();
    // A null focus widget skips the cast and is returned as null. An inner line edit is swapped
    // for its spin box, so the result can be compared with the form's own fields.
    if (focused && qobject_cast<QAbstractSpinBox*>(focused->parentWidget())) {
        return focused->parentWidget();
    }
    return focused;
}

// The controls that Tab visits from the one focused now, once round.
std::vector<QWidget*> TabCycle(size_t count) {
    // The start is recorded before the first Tab, so the list holds count + 1 entries. With count
    // 5 on the menu, five Tabs give six entries, and the last must equal the first, which proves
    // that the cycle closes.
    std::vector<QWidget*> order{FocusedControl()};
    for (size_t i = 1; i < count + 1; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        order.push_back(FocusedControl());
    }
    return order;
}

bool AnyButtonDown() {
    for (QWidget* widget : QApplication::allWidgets()) {
        // The scan covers the widgets of the whole application, not one form, because ModalTitle
        // does not know whose button its action pressed. Hidden buttons are passed over, so a form
        // that closed during its click cannot hold up the wait.
        auto* button = qobject_cast<QAbstractButton*>(widget);
        if (button && button->isVisible() && button->isDown()) return true;
    }
    return false;
}

// Runs `action`; when it opens a modal window, hands that window to `respond` (which closes
// it by default). Returns the modal window's title, empty when none opened. An accelerator
// presses its button as a short animated click, which opens the window after `action` has
// returned: the action is over once no button is held down.
QString ModalTitle(
    const std::function<void()>& action,
    const std::function<void(QWidget&)>& respond = [](QWidget& w) { w.close(); }) {
    QString title;
    QTimer poll;
    // A modal window runs its own event loop, and `action` may not return until that window
    // closes. The timer still fires inside that loop, which is how `respond` gets to the window
    // while `action` is blocked.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            // The title is taken and the timer stopped before `respond` runs, since `respond` may
            // close the window or process events. A timer still running could call `respond` a
            // second time for the same window.
            title = modal->windowTitle();
            poll.stop();
            respond(*modal);
        }
    });
    poll.start(10);
    action();
    // This wait also delivers the delayed click of an accelerator. Until it is over the poll must
    // keep running, or a window opened by that click would have nobody to close it.
    EXPECT_TRUE(QTest::qWaitFor([] { return !AnyButtonDown(); }, 30000)) << "a button stays down";
    // When no window appeared the timer is still running here. The title is then still empty,
    // which is the result the menu test expects for a key without a button.
    poll.stop();
    return title;
}

class Forms : public testing::Test {
  protected:
    Forms() { SetExecutableFolder(dir.folder()); }
    ~Forms() override { SetExecutableFolder(previousFolder); }

    // Member initialisers run before the constructor body, so this holds the folder as it was
    // before the switch. The destructor body puts it back while `dir` still exists.
    std::string previousFolder = ExecutableFolder();
    ScopedTempDir dir;
};

}  // namespace

TEST_F(Forms, MenuLayout) {
    TfrmMenu menu;
    ShowActive(menu);
    EXPECT_EQ(menu.windowTitle(), "3D");
    EXPECT_EQ(menu.size(), QSize(144, 228));
    const std::pair<QPushButton*, const char*> buttons[] = {
        {menu.bbPlay, "Načíst &scénu"},   {menu.bbSetup, "&Nastavení"}, {menu.bbNavod, "Ná&vod"},
        {menu.bbAbout, "&O programu..."}, {menu.bbKonec, "&Konec"},
    };
    // Paired by index with `buttons`: a button added or moved there needs its top here at the same
    // place.
    const int tops[] = {24, 61, 98, 134, 171};
    for (size_t i = 0; i < std::size(buttons); ++i) {
        EXPECT_EQ(buttons[i].first->text(), QString::fromUtf8(buttons[i].second));
        EXPECT_EQ(buttons[i].first->geometry(), QRect(22, tops[i], 100, 35));
        EXPECT_TRUE(buttons[i].first->icon().isNull());
    }
    // Nothing sets the focus first, so this also checks that the menu opens with bbPlay focused.
    EXPECT_EQ(TabCycle(5), (std::vector<QWidget*>{menu.bbPlay, menu.bbSetup, menu.bbNavod,
                                                  menu.bbAbout, menu.bbKonec, menu.bbPlay}));
}

TEST_F(Forms, OpenDialogFiltersAndFirstOffer) {
    TfrmMenu menu;
    EXPECT_EQ(menu.odNacti.nameFilters(),
              QStringList({"Tarvik (*.tvk)", QString::fromUtf8("Všechny soubory (*.*)")}));
    EXPECT_EQ(menu.odNacti.defaultSuffix(), "tvk");
    QString offered, filter;
    // The returned title is not needed here. ModalTitle serves to run the reads while the dialog
    // is open, and `respond` must then close it so that bbPlayClick can return.
    ModalTitle([&] { menu.bbPlayClick(); },
               [&](QWidget& dialog) {
                   // value(0) gives an empty string when nothing is selected, so a missing offer
                   // fails the comparison below instead of reading past the list.
                   offered = menu.odNacti.selectedFiles().value(0);
                   filter = menu.odNacti.selectedNameFilter();
                   dialog.close();
               });
    EXPECT_EQ(offered.toStdString(), dir.folder() + "scene.tvk");  // offered though missing
    EXPECT_EQ(filter, "Tarvik (*.tvk)");
}

TEST_F(Forms, AMissingFileIsReportedAndOfferedNextTime) {
    TfrmMenu menu;
    MessageRecorder messages;
    const auto typeName = [&](QWidget& dialog) {
        dialog.findChild<QLineEdit*>("fileNameEdit")->setText("chybi");
        // accept() is public in QDialog but protected in QFileDialog. Being virtual, the call
        // through the base still runs the file dialog's own version, as its Open button would.
        static_cast<QDialog&>(menu.odNacti).accept();
    };
    ModalTitle([&] { menu.bbPlayClick(); }, typeName);
    // An ASSERT, because the lines below index calls[0], which does not exist when no message
    // came.
    ASSERT_EQ(messages.calls.size(), 1u);
    EXPECT_EQ(messages.calls[0].text, "Soubor nenalezen");
    EXPECT_EQ(messages.calls[0].caption, "Error");
    EXPECT_EQ(messages.calls[0].icon, MessageIcon::Stop);

    // A folder does not count as a file either.
    std::filesystem::create_directory(dir.path() / "slozka.tvk");
    QString offered;
    ModalTitle([&] { menu.bbPlayClick(); },
               [&](QWidget& dialog) {
                   offered = menu.odNacti.selectedFiles().value(0);
                   dialog.close();  // cancelled: the remembered name stays
               });
    EXPECT_EQ(offered.toStdString(), dir.folder() + "chybi.tvk");  // with the default suffix
    // Still the one message from the first attempt: cancelling the dialog reports nothing.
    EXPECT_EQ(messages.calls.size(), 1u);
}

TEST_F(Forms, MenuAcceleratorsWithAndWithoutAlt) {
    TfrmMenu menu;
    TfrmSetup setup;
    // The menu works with a settings form made elsewhere, so it is handed over before the N key is
    // tried.
    menu.UseSetupForm(setup);
    ShowActive(menu);
    const std::pair<QKeySequence, const char*> keys[] = {
        {QKeySequence(Qt::ALT | Qt::Key_N), "Nastavení"},
        {QKeySequence(Qt::Key_N), "Nastavení"},
        {QKeySequence(Qt::ALT | Qt::Key_V), "Návod - ovládání"},
        {QKeySequence(Qt::Key_V), "Návod - ovládání"},
        {QKeySequence(Qt::ALT | Qt::Key_O), "O programu..."},
        {QKeySequence(Qt::Key_O), "O programu..."},
        {QKeySequence(Qt::Key_X), ""},
    };
    for (const auto& [key, title] : keys) {
        SCOPED_TRACE(key.toString().toStdString());
        // The default `respond` closes each window. For X no button reacts, nothing opens, and the
        // empty title matches the last entry of the table.
        const QString opened = ModalTitle([&] { QTest::keySequence(&menu, key); });
        EXPECT_EQ(opened, QString::fromUtf8(title));
        // The closed window had taken the activation. The menu must have it back before the next
        // key is sent, or the accelerator might not be recognised.
        menu.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&menu));
    }
    // K comes last and outside the table, since it closes the menu itself and opens no window with
    // a title to compare.
    QTest::keySequence(&menu, QKeySequence(Qt::ALT | Qt::Key_K));
    // An accelerator presses its button as a short animated click.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !menu.isVisible(); }));
}

TEST_F(Forms, SetupLayout) {
    TfrmSetup setup;
    ShowActive(setup);
    EXPECT_EQ(setup.windowTitle(), QString::fromUtf8("Nastavení"));
    EXPECT_EQ(setup.size(), QSize(430, 271));
    EXPECT_EQ(setup.bbOk->geometry(), QRect(260, 235, 75, 25));
    EXPECT_EQ(setup.bbStorno->geometry(), QRect(339, 235, 75, 25));
    EXPECT_EQ(setup.bbOk->text(), "OK");
    EXPECT_EQ(setup.bbStorno->text(), "Storno");
    EXPECT_TRUE(setup.bbOk->isDefault());
    EXPECT_FALSE(setup.bbOk->icon().isNull());
    EXPECT_FALSE(setup.bbStorno->icon().isNull());
    EXPECT_EQ(setup.tbMysX->geometry(), QRect(71, 16, 150, 33));
    EXPECT_EQ(setup.seGrafSirka->geometry(), QRect(60, 56, 53, 22));
    // Geometry is relative to the parent, so the controls and the boxes around them are checked
    // separately. tbMysX at (71, 16) in a box at (16, 13) stands at (87, 29) in whatever holds the
    // box.
    EXPECT_EQ(setup.tbMysX->parentWidget()->geometry(), QRect(16, 13, 233, 138));
    EXPECT_EQ(setup.seGrafSirka->parentWidget()->geometry(), QRect(260, 13, 154, 138));
    // Ten Tabs for ten controls. The order is not by kind: both check boxes for inverting come
    // between the two mouse track bars.
    EXPECT_EQ(TabCycle(10),
              (std::vector<QWidget*>{setup.tbMysX, setup.cbMysInvX, setup.cbMysInvY, setup.tbMysY,
                                     setup.seGrafSirka, setup.seGrafVyska, setup.tbKlavCit,
                                     setup.cbShowPos, setup.bbOk, setup.bbStorno, setup.tbMysX}));
}

TEST_F(Forms, SetupEnterIsOkExceptOnStorno) {
    TfrmSetup setup;
    ShowActive(setup);
    // The track bar has no use for Return, so the key passes on to the dialog, which presses its
    // default button, OK.
    QTest::keyClick(setup.tbMysX, Qt::Key_Return);
    EXPECT_FALSE(setup.isVisible());
    EXPECT_EQ(setup.result(), QDialog::Accepted);
    EXPECT_TRUE(std::filesystem::exists(dir.path() / "Setup.ini"));

    // Without the file that OK has just written, the last check can tell whether Storno writes
    // one.
    std::filesystem::remove(dir.path() / "Setup.ini");
    ShowActive(setup);
    setup.bbStorno->setFocus();
    QTest::keyClick(setup.bbStorno, Qt::Key_Return);
    EXPECT_FALSE(setup.isVisible());
    EXPECT_EQ(setup.result(), QDialog::Rejected);
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "Setup.ini"));
}

TEST_F(Forms, NavodLayout) {
    TfrmNavod navod;
    ShowActive(navod);
    EXPECT_EQ(navod.windowTitle(), QString::fromUtf8("Návod - ovládání"));
    EXPECT_EQ(navod.bbOk->geometry(), QRect(158, 174, 75, 25));
    EXPECT_TRUE(navod.bbOk->isDefault());
    const std::tuple<const char*, int, int> labels[] = {
        {"NumLock:", 21, 18},       {"5 - Dopředu", 105, 46},         {"1 - Doleva", 41, 71},
        {"2 - Dozadu", 105, 71},    {"3 - Doprava", 173, 71},         {"0 - Skrčení", 41, 96},
        {"Del - Výskok", 173, 96},  {"R - Návrat na start", 21, 134}, {"Esc - Konec", 21, 160},
        {"Myš - otáčení", 21, 186},
    };
    const QList<QLabel*> shown = navod.findChildren<QLabel*>();
    // The count is an ASSERT because the loop indexes both lists. The labels are compared in the
    // order findChildren returns them, so the table must follow the order in which the form
    // creates them.
    ASSERT_EQ(shown.size(), qsizetype(std::size(labels)));
    for (size_t i = 0; i < std::size(labels); ++i) {
        const auto& [caption, left, top] = labels[i];
        EXPECT_EQ(shown[i]->text(), QString::fromUtf8(caption));
        EXPECT_EQ(shown[i]->pos(), QPoint(left, top)) << caption;
    }
    // With a single stop, one Tab must come back to the same button.
    EXPECT_EQ(TabCycle(1), (std::vector<QWidget*>{navod.bbOk, navod.bbOk}));
}

TEST_F(Forms, NavodAndAboutCloseOnEnterOkAndCloseBoxButNotEsc) {
    const auto check = [](QDialog& form, QPushButton& ok) {
        ShowActive(form);
        // A plain QDialog is rejected by Esc, so staying visible is behaviour these two forms have
        // to provide.
        QTest::keyClick(&form, Qt::Key_Escape);
        EXPECT_TRUE(form.isVisible());
        QTest::keyClick(&ok, Qt::Key_Return);
        EXPECT_FALSE(form.isVisible());
        EXPECT_EQ(form.result(), QDialog::Accepted);

        // Each way of closing hides the form, so it is shown and activated again before the next
        // one is tried.
        ShowActive(form);
        QTest::mouseClick(&ok, Qt::LeftButton);
        EXPECT_FALSE(form.isVisible());

        ShowActive(form);
        EXPECT_TRUE(form.close());  // the close box and Alt+F4 close the window like this
        EXPECT_FALSE(form.isVisible());
    };
    TfrmNavod navod;
    check(navod, *navod.bbOk);
    TfrmAbout about;
    check(about, *about.bbOk);
}

TEST_F(Forms, AboutLayout) {
    TfrmAbout about;
    ShowActive(about);
    EXPECT_EQ(about.windowTitle(), "O programu...");
    EXPECT_EQ(about.size(), QSize(298, 232));
    EXPECT_EQ(about.bbOk->geometry(), QRect(214, 199, 75, 25));
    // The button has the focus as soon as the form opens, without a click or Tab.
    EXPECT_EQ(QApplication::focusWidget(), about.bbOk);
    EXPECT_EQ(
        about.LUziv->text(),
        QString::fromUtf8("Tarvik v OpenGl. Definice scény je v souboru s příponou \".tvk\"."));
    EXPECT_EQ(about.LUziv->geometry(), QRect(8, 143, 265, 34));
    EXPECT_TRUE(about.LUziv->wordWrap());
    EXPECT_EQ(about.Version->text(), "Verze: 1.0");
    EXPECT_EQ(about.ProgramIcon->geometry(), QRect(8, 8, 100, 100));
    // The picture is checked at its own size, 32 by 32, apart from the 100 by 100 area of the
    // widget on the form.
    EXPECT_EQ(ProgramPicture().size(), QSize(32, 32));
    EXPECT_TRUE(ProgramPicture().hasAlphaChannel());
}
