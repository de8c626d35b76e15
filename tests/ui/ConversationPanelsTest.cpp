/*
 * Tests for the editor panels the main window shows: the conversation root, a Character, a
 * coaching tip and a tip shortcut, plus the background picker dialog. Each test builds a Panels
 * fixture, which is a new window over a temporary folder with scripted prompts, a small tree and
 * three Characters. A panel is brought up the way a user would do it: by selecting a tree key and
 * sending a mouse-up, or by selecting a character-list row and calling its click handler. Tests
 * then drive the panel's widgets directly or with synthesized events, and check document fields,
 * tree text, the caption and the pictures shown. ScriptedPrompts records messages and menus
 * instead of showing them, so tests can count menus and look for error reports.
 */
#include "ScriptedPrompts.h"

#include "ui/app/AppSettings.h"
#include "ui/app/frmBackground.h"
#include "ui/app/CharacterListView.h"
#include "ui/app/EditCommands.h"
#include "ui/app/frmMain.h"
#include "core/editing/TreeIcons.h"
#include "ui/editing/TreeWidgetAdapter.h"
#include "ui/editors/EditorHost.h"
#include "ui/editors/ctlAgentEditor.h"
#include "ui/editors/ctlAsideEditor.h"
#include "ui/editors/ctlConversEditor.h"
#include "core/model/ConversationId.h"
#include "core/model/Keys.h"
#include "core/publish/TemplateCheck.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFocusEvent>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

using namespace talvero;
using talvero::test::ScriptedPrompts;

namespace {

// Tree key of the conversation root. Show with this key hosts ctlConversEditor, and the fixture
// hangs comment A under it.
const QString kRootKey = QStringLiteral("CC00000000");
// Text of the entry the pickers list while no Character or picture is assigned.
const QString kNone = QStringLiteral("<none selected>");
// Corner() compares pixel (2,2) with this colour to recognise the built-in picture. None of the
// colours the tests write to files is this value, so a match means no file was used.
const QColor kBuiltInCorner(0xee, 0xf1, 0xf5);  // the built-in Character picture's ground
// Turns a tree key into the numeric object id that indexes the document's collections, such as
// Asides.Item.
int Id(const QString& key) { return GetIDFromKey(key); }

// A window with a small conversation and three Characters:
//   root comment A -> response r1 -> comment B;  A -> r2 -> comment C
//   tip on A, Tip Shortcuts to it on B and C;
//   Characters: New Character 1 (no picture), Ann (no picture), Bob ("male 5").
struct Panels {
    // Declared first so it is built before settings and window, which both take paths inside it,
    // and destroyed after them. QTemporaryDir removes the folder when it is destroyed.
    QTemporaryDir dir;
    // Handed to the window by reference, so it must outlive w. Tests read its messages and menus
    // lists.
    ScriptedPrompts prompts;
    // The window holds a reference to these settings, which is why they are declared before w and
    // destroyed after it.
    std::unique_ptr<AppSettings> settings;
    std::unique_ptr<frmMain> w;
    // Tree keys of the three comments, the tip and the two shortcuts to the tip.
    QString a, b, c, tip, tipShortB, tipShortC;
    // Object ids of the three Characters, used with Character() and ShowCharacter().
    int first = 0, ann = 0, bob = 0;

    // tipNamePreference goes into the StartUp ASIDENAMEASTEXT setting before the window exists.
    // The TipPanel tests show that 1 makes the tip text drive the tip name and disables the name
    // field, while 0 keeps the two independent.
    explicit Panels(int tipNamePreference = 0) {
        settings = std::make_unique<AppSettings>(dir.filePath(QStringLiteral("settings.ini")));
        settings->Write(AppSettings::StartUp, QStringLiteral("ASIDENAMEASTEXT"), QString::number(tipNamePreference));
        w = std::make_unique<frmMain>(prompts, *settings, dir.path() + QLatin1Char('/'));
        // File > New gives a fresh document that already holds one Character. Its id is read from
        // Agents.First() into first.
        w->mnuFileNew_Click();
        ConversationTree& ops = w->Ops();
        first = w->Document().Agents.First()->objectID;
        ann = ops.AddNewAgentToList(QStringLiteral("Ann"), 0, 0).objectID;
        // Bob starts with picture id 824681, which the Character tests map to the "male 5" entry
        // and to the "character 824681.bmp" file.
        bob = ops.AddNewAgentToList(QStringLiteral("Bob"), 0, 824681).objectID;
        // Builds A under the root. Responses r1 and r2 hang under A, and comments B and C under
        // them, giving the two branches described above.
        a = ops.AddNodeNodule(kRootKey, QStringLiteral("PN"), 0, QStringLiteral("A"), false);
        const QString r1 = ops.AddNodeAlternative(a, QStringLiteral("PL"), 0, QStringLiteral("r1"));
        const QString r2 = ops.AddNodeAlternative(a, QStringLiteral("PL"), 0, QStringLiteral("r2"));
        b = ops.AddNodeNodule(r1, QStringLiteral("PN"), 0, QStringLiteral("B"), false);
        c = ops.AddNodeNodule(r2, QStringLiteral("PN"), 0, QStringLiteral("C"), false);
        tip = ops.AddNodeAside(a, QStringLiteral("PS"), 0, QStringLiteral("Mind the budget"));
        // The tip text is stored with the document's \r\n breaks. The panels must show it with \n
        // only.
        Tip().txtText = QStringLiteral("Ask about\r\nthe budget");
        // Shortcuts are created with an empty name. Their tree text is built from the tip's name,
        // as NameReachesTheTipNodeAndEveryShortcutNode checks.
        tipShortB = ops.AddNodeAsideShort(b, tip, 0, QString());
        tipShortC = ops.AddNodeAsideShort(c, tip, 0, QString());
        // Forgets any messages recorded while the fixture was being built, so each test sees only
        // what its own actions produced.
        prompts.messages.clear();
    }
    ~Panels() {
        // Dialogs still open belong to the window; let deferred deletions run.
        w.reset();
        // Tests run without an event loop, so widgets released with deleteLater would never be
        // deleted unless the posted DeferredDelete events are sent by hand.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Selects the key and then sends a left mouse-up to the tree, which is how the window swaps
    // the hosted editor. qobject_cast yields null when the hosted panel is of another type, so
    // callers assert on the result.
    template <class Panel>
    Panel* Show(const QString& key) {
        w->Tree().SetSelectedKey(key);
        w->tvConversation_MouseUp(Qt::LeftButton);
        return qobject_cast<Panel*>(w->Host().Current());
    }
    // Selects the list row whose UserRole data equals id. Clearing first leaves only that row
    // selected. The click handler is called directly because it is what loads the panel. With an
    // unknown id no row gets selected, but the handler still runs.
    ctlAgentEditor* ShowCharacter(int id) {
        QListWidget* list = w->CharacterListWidget();
        for (int row = 0; row < list->count(); ++row)
            if (list->item(row)->data(Qt::UserRole).toInt() == id) {
                list->clearSelection();
                list->setCurrentRow(row);
                list->item(row)->setSelected(true);
            }
        w->Characters().lstCharacters_Click();
        return qobject_cast<ctlAgentEditor*>(w->Host().Current());
    }
    // Returns a reference, so tests can change agentID or txtText in the document itself before a
    // panel is shown.
    aside& Tip() { return w->Document().Asides.Item(Id(tip)); }
    Agent& Character(int id) { return w->Document().Agents.Item(id); }
    QString Text(const QString& key) { return w->Tree().Text(key); }
    // WritePicture appends file names straight onto this path, so it has to end with a separator.
    // SetImagesPath in the screenshot test adds one for the same reason.
    QString Images() const { return w->ImagesPath(); }
    // A one-colour picture file in the window's images folder.
    void WritePicture(const QString& file, const QColor& colour, const QSize& size = QSize(40, 30)) {
        QDir().mkpath(Images());
        QImage image(size, QImage::Format_RGB32);
        image.fill(colour);
        ASSERT_TRUE(image.save(Images() + file, "BMP")) << file.toStdString();
    }
    // Finds the background dialog among the window's children. It returns null once the dialog has
    // been closed and its deferred deletion has run.
    frmBackground* OpenDialog() const { return w->findChild<frmBackground*>(); }
    // Nothing went wrong: no report, the window is still open.
    void ExpectNoFailure() const {
        EXPECT_FALSE(w->ErrorOccurred);
        for (const PromptMessage& m : prompts.messages) EXPECT_NE(m.title, QStringLiteral("Talvero Error")) << m.text.toStdString();
    }
};

// Combo box entries in row order, for comparing whole lists at once.
QStringList Entries(const QComboBox* list) {
    QStringList entries;
    for (int i = 0; i < list->count(); ++i) entries << list->itemText(i);
    return entries;
}

// List widget entries in row order.
QStringList Entries(const QListWidget* list) {
    QStringList entries;
    for (int i = 0; i < list->count(); ++i) entries << list->item(i)->text();
    return entries;
}

// Requires exactly one existing entry. setCurrentIndex alone does not emit activated, which Qt
// sends only for user interaction, so the signal is emitted by hand to mimic a user's choice.
void Choose(QComboBox* list, const QString& text) {
    const int index = list->findText(text);
    ASSERT_GE(index, 0) << text.toStdString();
    list->setCurrentIndex(index);
    emit list->activated(index);
}

// Fails unless exactly one row matches the text. Setting the current item is what a click does to
// the selection in these lists.
void Choose(QListWidget* list, const QString& text) {
    const QList<QListWidgetItem*> found = list->findItems(text, Qt::MatchExactly);
    ASSERT_EQ(found.size(), 1) << text.toStdString();
    list->setCurrentItem(found.first());
}

// Gives the first selected row's text, or an empty string when nothing is selected.
QString SelectedText(const QListWidget* list) {
    const QList<QListWidgetItem*> selected = list->selectedItems();
    return selected.isEmpty() ? QString() : selected.first()->text();
}

// Samples the centre pixel. The tests write one-colour files, so a matching colour shows which
// file is being displayed.
QColor Middle(const QPixmap& picture) {
    const QImage image = picture.toImage();
    return image.pixelColor(image.width() / 2, image.height() / 2);
}

QColor Corner(const QPixmap& picture) { return picture.toImage().pixelColor(2, 2); }

// Reads the "pictureFile" dynamic property stored on the label, which names the file the panel
// chose even when that file is missing.
QString PictureFile(const QLabel* label) { return label->property("pictureFile").toString(); }

// A press followed by a release at the widget's centre, both sent synchronously, which labels and
// pictures treat as a click.
void LeftClick(QWidget* widget) {
    const QPointF at(widget->width() / 2.0, widget->height() / 2.0);
    QMouseEvent press(QEvent::MouseButtonPress, at, widget->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, at, widget->mapToGlobal(at), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &press);
    QApplication::sendEvent(widget, &release);
}

// QPlainTextEdit takes mouse input on its viewport, so the event goes there. Only a release is
// sent, since the panels pop up their menu on the right-button release.
void RightRelease(QWidget* field) {
    QWidget* target = field;
    if (auto* text = qobject_cast<QPlainTextEdit*>(field)) target = text->viewport();
    const QPointF at(5, 5);
    QMouseEvent release(QEvent::MouseButtonRelease, at, target->mapToGlobal(at), Qt::RightButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(target, &release);
}

// Delivers a FocusIn event without moving real keyboard focus, which is enough to fire the panels'
// focus handling.
void FocusIn(QWidget* field) {
    QFocusEvent focus(QEvent::FocusIn, Qt::MouseFocusReason);
    QApplication::sendEvent(field, &focus);
}

}  // namespace

// ---- Conversation -------------------------------------------------------------------

TEST(ConversationPanel, ShowsTheConversationPropertiesWithoutWritingBack) {
    // intro holds the document value with \r\n, and fieldIntro the text the field should show with
    // plain \n.
    struct Case {
        const char* name;
        const char* intro;
        const char* fieldIntro;
    };
    const Case cases[] = {
        {"", "", ""},
        {"<Conversation Title>", "", ""},  // the title File > New gives
        {"Sales talk", "Welcome.\r\nLet us start.", "Welcome.\nLet us start."},
    };
    for (const Case& c : cases) {
        Panels p;
        ConversationDocument& doc = p.w->Document();
        doc.ConversationName = QString::fromUtf8(c.name);
        doc.ConversationIntro = QString::fromUtf8(c.intro);
        doc.ConversationBackground = QStringLiteral("Farm");
        // A sentinel title. If filling the name field wrote back through the caption logic,
        // Caption() would no longer return it.
        p.w->setWindowTitle(QStringLiteral("untouched"));
        auto* panel = p.Show<ctlConversEditor>(kRootKey);
        ASSERT_NE(panel, nullptr) << c.name;
        EXPECT_EQ(p.w->currentEditorName(), QStringLiteral("ctlConversEditor"));
        EXPECT_EQ(panel->txtName->text(), QString::fromUtf8(c.name));
        EXPECT_EQ(panel->txtName->placeholderText(), QStringLiteral("<Conversation Title>"));
        EXPECT_EQ(panel->txtName->toolTip(), QStringLiteral("The Conversation Name"));
        EXPECT_EQ(panel->txtIntro->toPlainText(), QString::fromUtf8(c.fieldIntro));
        EXPECT_EQ(panel->txtIntro->toolTip(), QStringLiteral("The Conversation Introduction Text"));
        EXPECT_EQ(panel->lblBackground->text(), QStringLiteral("Farm"));
        EXPECT_EQ(panel->BackgroundName(), QStringLiteral("Farm"));
        EXPECT_EQ(panel->cmdBackground->text(), QStringLiteral("..."));
        // Filling the fields changed nothing.
        EXPECT_EQ(doc.ConversationName, QString::fromUtf8(c.name));
        EXPECT_EQ(doc.ConversationIntro, QString::fromUtf8(c.intro));
        EXPECT_EQ(p.w->Caption(), QStringLiteral("untouched"));
        p.ExpectNoFailure();
    }
}

TEST(ConversationPanel, NameDrivesTheCaptionAndEmptyNameShowsThePlaceholder) {
    Panels p;
    auto* panel = p.Show<ctlConversEditor>(kRootKey);
    ASSERT_NE(panel, nullptr);
    // The fixture's conversation has changes: the caption carries the changed mark.
    EXPECT_EQ(p.w->Caption(), QStringLiteral("<Conversation Title>* - Halvard Systems - Talvero"));
    struct Step {
        const char* typed;
        const char* caption;
    };
    // Caption rule: a non-empty name, even a single blank, is followed by the changed mark and the
    // suffix. An empty name gives the bare suffix with the mark at the end.
    const Step steps[] = {
        {"B", "B* - Halvard Systems - Talvero"},
        {"Budget talk", "Budget talk* - Halvard Systems - Talvero"},
        {"", "Halvard Systems - Talvero*"},
        {" ", " * - Halvard Systems - Talvero"},
    };
    for (const Step& s : steps) {
        panel->txtName->setText(QString::fromUtf8(s.typed));
        EXPECT_EQ(p.w->Document().ConversationName, QString::fromUtf8(s.typed));
        EXPECT_EQ(p.w->Caption(), QString::fromUtf8(s.caption)) << s.typed;
        // The root's tree text stays "Conversation" whatever name is typed.
        EXPECT_EQ(p.Text(kRootKey), QStringLiteral("Conversation"));
    }
    // clear() goes through the same text-change path as setText, so the document is emptied too.
    panel->txtName->clear();
    EXPECT_TRUE(p.w->Document().ConversationName.isEmpty());
    EXPECT_EQ(p.w->Caption(), QStringLiteral("Halvard Systems - Talvero*"));
    // Shown again, the empty name leaves the field to its placeholder.
    panel = p.Show<ctlConversEditor>(kRootKey);
    EXPECT_TRUE(panel->txtName->text().isEmpty());
    EXPECT_EQ(panel->txtName->placeholderText(), QStringLiteral("<Conversation Title>"));
    EXPECT_TRUE(p.w->Document().ConversationName.isEmpty());
}

TEST(ConversationPanel, IntroductionIsStoredWithDocumentLineBreaks) {
    Panels p;
    auto* panel = p.Show<ctlConversEditor>(kRootKey);
    // The trailing \n also becomes \r\n in the document, and the panel shown next turns every pair
    // back into \n.
    panel->txtIntro->setPlainText(QStringLiteral("Hello.\nSecond line.\n"));
    EXPECT_EQ(p.w->Document().ConversationIntro, QStringLiteral("Hello.\r\nSecond line.\r\n"));
    panel = p.Show<ctlConversEditor>(kRootKey);
    EXPECT_EQ(panel->txtIntro->toPlainText(), QStringLiteral("Hello.\nSecond line.\n"));
}

TEST(ConversationPanel, CreationDrawsTheConversationIdentifierOnlyWhenThereIsNone) {
    Panels p;
    // Empties the stored identifier, so the next panel creation has to draw one. Loading the panel
    // a second time must keep the six-character value it drew.
    SetConversationID(QString());
    p.w->LoadControl(QStringLiteral("ctlConversEditor"));
    const QString drawn = ConversationID();
    EXPECT_EQ(drawn.size(), 6);
    p.w->LoadControl(QStringLiteral("ctlConversEditor"));
    EXPECT_EQ(ConversationID(), drawn);
}

TEST(ConversationPanel, SmallPictureOfTheBackgroundOrTheBuiltInOne) {
    Panels p;
    // The panel's small picture comes from "Background Scale <name>.bmp". Only Farm gets such a
    // file here.
    p.WritePicture(QStringLiteral("Background Scale Farm.bmp"), QColor(200, 40, 40));
    struct Case {
        const char* background;
        bool fileExists;
    };
    // "Roses" and "Not a background" both lack a file. Each gives a null BackgroundImage, yet the
    // label still shows a non-null built-in picture.
    const Case cases[] = {{"Farm", true}, {"Roses", false}, {"Not a background", false}};
    for (const Case& c : cases) {
        p.w->Document().ConversationBackground = QString::fromUtf8(c.background);
        auto* panel = p.Show<ctlConversEditor>(kRootKey);
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(panel->lblBackground->text(), QString::fromUtf8(c.background));
        EXPECT_EQ(panel->BackgroundImage().isNull(), !c.fileExists) << c.background;
        const QPixmap shown = panel->imgBackground->pixmap();
        ASSERT_FALSE(shown.isNull()) << c.background;
        if (c.fileExists) EXPECT_EQ(Middle(shown), QColor(200, 40, 40));
        else EXPECT_NE(Middle(shown), QColor(200, 40, 40));
    }
    p.ExpectNoFailure();
}

TEST(ConversationPanel, FocusSetsTheDropHighlightAndRightReleasePopsUpTheEditMenu) {
    Panels p;
    auto* panel = p.Show<ctlConversEditor>(kRootKey);
    // Each field is checked from an empty highlight, so the highlight can only come from that
    // field's focus event.
    for (QWidget* field : std::initializer_list<QWidget*>{panel->txtName, panel->txtIntro}) {
        p.w->Tree().SetDropHighlightKey(QString());
        FocusIn(field);
        EXPECT_EQ(p.w->Tree().DropHighlightKey(), kRootKey) << field->objectName().toStdString();
        const size_t menus = p.prompts.menus.size();
        RightRelease(field);
        EXPECT_EQ(p.prompts.menus.size(), menus + 1) << field->objectName().toStdString();
        // With Qt's own menu prevented, the menu counted above is the only one that appears.
        EXPECT_EQ(field->contextMenuPolicy(), Qt::PreventContextMenu);
    }
}

// ---- Background dialog --------------------------------------------------------------

TEST(BackgroundDialog, OpensFromTheButtonTheLabelAndThePictureWithTheCurrentBackground) {
    // The dialog must open the same way from the button, the background label and the small
    // picture.
    enum class From { Button, Label, Picture };
    for (From from : {From::Button, From::Label, From::Picture}) {
        Panels p;
        p.WritePicture(QStringLiteral("Background Kitchen.bmp"), QColor(30, 160, 60), QSize(400, 300));
        p.w->Document().ConversationBackground = QStringLiteral("Kitchen");
        p.w->show();
        auto* panel = p.Show<ctlConversEditor>(kRootKey);
        if (from == From::Button) panel->cmdBackground->click();
        else LeftClick(from == From::Label ? static_cast<QWidget*>(panel->lblBackground) : panel->imgBackground);
        frmBackground* dialog = p.OpenDialog();
        ASSERT_NE(dialog, nullptr) << static_cast<int>(from);
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_EQ(dialog->windowModality(), Qt::ApplicationModal);
        EXPECT_EQ(dialog->parentWidget(), p.w.get());
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Player Background"));
        // The dialog must not offer minimise or maximise buttons.
        EXPECT_FALSE(dialog->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
        EXPECT_EQ(Entries(dialog->lstBackground), BackgroundNames());
        EXPECT_EQ(SelectedText(dialog->lstBackground), QStringLiteral("Kitchen"));
        EXPECT_EQ(dialog->PreviewName(), QStringLiteral("Kitchen"));
        EXPECT_EQ(Middle(dialog->imgBackground->pixmap()), QColor(30, 160, 60));
        EXPECT_TRUE(dialog->cmdOk->isEnabled());
        dialog->cmdCancel->click();
        // Cancel releases the dialog with a deferred deletion, which is flushed here so OpenDialog
        // can report it gone.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(p.OpenDialog(), nullptr);
    }
}

TEST(BackgroundDialog, CaptionsAndTooltips) {
    Panels p;
    p.Show<ctlConversEditor>(kRootKey)->OpenBackgroundDialog();
    frmBackground* dialog = p.OpenDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->lblChoose->text(), QStringLiteral("Choose a Background:"));
    EXPECT_EQ(dialog->lstBackground->toolTip(), QStringLiteral("Choose a Background"));
    EXPECT_EQ(dialog->cmdOk->text(), QStringLiteral("Ok"));
    EXPECT_EQ(dialog->cmdOk->toolTip(), QStringLiteral("Select the Chosen Background"));
    EXPECT_EQ(dialog->cmdCancel->text(), QStringLiteral("Cancel"));
    EXPECT_EQ(dialog->cmdCancel->toolTip(), QStringLiteral("Cancel the Background Selection"));
}

TEST(BackgroundDialog, ClickingAnEntryPreviewsItAndCancelChangesNothing) {
    Panels p;
    p.WritePicture(QStringLiteral("Background Village.bmp"), QColor(20, 20, 200), QSize(400, 300));
    auto* panel = p.Show<ctlConversEditor>(kRootKey);
    // A new document's background is Conference Room. Its small picture is kept to prove later
    // that Cancel left it unchanged.
    const QPixmap smallBefore = panel->imgBackground->pixmap();
    frmBackground* dialog = panel->OpenBackgroundDialog();
    EXPECT_EQ(SelectedText(dialog->lstBackground), QStringLiteral("Conference Room"));
    Choose(dialog->lstBackground, QStringLiteral("Village"));
    EXPECT_EQ(dialog->PreviewName(), QStringLiteral("Village"));
    EXPECT_EQ(Middle(dialog->imgBackground->pixmap()), QColor(20, 20, 200));
    // A missing preview file shows the built-in picture.
    Choose(dialog->lstBackground, QStringLiteral("Seashell"));
    EXPECT_EQ(dialog->PreviewName(), QStringLiteral("Seashell"));
    EXPECT_FALSE(dialog->imgBackground->pixmap().isNull());
    // The QPointer turns null only if the dialog is really deleted, not just hidden.
    QPointer<frmBackground> alive(dialog);
    dialog->cmdCancel_Click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(alive.isNull());
    EXPECT_EQ(p.w->Document().ConversationBackground, QStringLiteral("Conference Room"));
    EXPECT_EQ(panel->lblBackground->text(), QStringLiteral("Conference Room"));
    EXPECT_EQ(panel->BackgroundName(), QStringLiteral("Conference Room"));
    EXPECT_EQ(panel->imgBackground->pixmap().toImage(), smallBefore.toImage());
    p.ExpectNoFailure();
}

TEST(BackgroundDialog, OkSetsTheBackgroundItsLabelAndItsSmallPicture) {
    struct Case {
        const char* chosen;
        bool smallPictureExists;
    };
    // Autumn and Village get a small picture file. Design 3 is a listed background without one, so
    // the panel has to fall back to the built-in picture.
    const Case cases[] = {{"Autumn", true}, {"Village", true}, {"Design 3", false}};
    for (const Case& c : cases) {
        Panels p;
        const QString chosen = QString::fromUtf8(c.chosen);
        if (c.smallPictureExists) p.WritePicture(QStringLiteral("Background Scale ") + chosen + QStringLiteral(".bmp"), QColor(250, 200, 0));
        auto* panel = p.Show<ctlConversEditor>(kRootKey);
        frmBackground* dialog = panel->OpenBackgroundDialog();
        Choose(dialog->lstBackground, chosen);
        QPointer<frmBackground> alive(dialog);
        dialog->cmdOk->click();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(alive.isNull()) << c.chosen;
        EXPECT_EQ(p.w->Document().ConversationBackground, chosen);
        EXPECT_EQ(panel->lblBackground->text(), chosen);
        EXPECT_EQ(panel->BackgroundName(), chosen);
        EXPECT_EQ(panel->BackgroundImage().isNull(), !c.smallPictureExists) << c.chosen;
        ASSERT_FALSE(panel->imgBackground->pixmap().isNull());
        // The written colour shows in the middle only when the scale file exists. Otherwise the
        // built-in picture fills the label.
        EXPECT_EQ(Middle(panel->imgBackground->pixmap()) == QColor(250, 200, 0), c.smallPictureExists) << c.chosen;
        // The panel shown afterwards starts from the new background.
        EXPECT_EQ(p.Show<ctlConversEditor>(kRootKey)->lblBackground->text(), chosen);
        p.ExpectNoFailure();
    }
}

TEST(BackgroundDialog, OkWithoutASelectionKeepsABackgroundThatIsNoneOfTheNames) {
    Panels p;
    // A background that is not among the listed names, so the dialog opens with nothing selected
    // and an empty preview.
    p.w->Document().ConversationBackground = QStringLiteral("Moon Base");
    auto* panel = p.Show<ctlConversEditor>(kRootKey);
    frmBackground* dialog = panel->OpenBackgroundDialog();
    EXPECT_TRUE(dialog->lstBackground->selectedItems().isEmpty());
    EXPECT_TRUE(dialog->PreviewName().isEmpty());
    EXPECT_FALSE(dialog->imgBackground->pixmap().isNull());
    EXPECT_TRUE(dialog->cmdOk->isEnabled());
    // Ok with no selection closes the dialog and leaves the unknown background as it was.
    dialog->cmdOk_Click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(p.OpenDialog(), nullptr);
    EXPECT_EQ(p.w->Document().ConversationBackground, QStringLiteral("Moon Base"));
    EXPECT_EQ(panel->lblBackground->text(), QStringLiteral("Moon Base"));
    p.ExpectNoFailure();
}

TEST(BackgroundDialog, PropertiesOfThePanelCanBeSetDirectly) {
    Panels p;
    auto* panel = p.Show<ctlConversEditor>(kRootKey);
    // BackgroundName is a Qt property, so it can be read and written by name as well as through
    // the accessor.
    EXPECT_EQ(panel->property("BackgroundName").toString(), QStringLiteral("Conference Room"));
    panel->setProperty("BackgroundName", QStringLiteral("Roses"));
    EXPECT_EQ(panel->lblBackground->text(), QStringLiteral("Roses"));
    QPixmap red(50, 40);
    red.fill(QColor(255, 0, 0));
    panel->SetBackgroundImage(red);
    EXPECT_EQ(Middle(panel->imgBackground->pixmap()), QColor(255, 0, 0));
    // A null pixmap makes the panel show the built-in picture rather than an empty label.
    panel->SetBackgroundImage(QPixmap());
    EXPECT_NE(Middle(panel->imgBackground->pixmap()), QColor(255, 0, 0));
    EXPECT_FALSE(panel->imgBackground->pixmap().isNull());
    // Setting the panel's properties leaves the document's background alone.
    EXPECT_EQ(p.w->Document().ConversationBackground, QStringLiteral("Conference Room"));
}

// ---- Character ----------------------------------------------------------------------

TEST(CharacterPanel, ShowsTheCharacterWithItsPictureOrNoneSelected) {
    struct Case {
        int characterID;
        const char* selected;
        int entries;
        const char* pictureFile;
    };
    // Id 0 lists 11 entries, the none entry plus ten pictures, and uses the 999999 file. Any known
    // id lists only the ten pictures.
    const Case cases[] = {
        {0, "<none selected>", 11, "character 999999.bmp"},
        {824681, "male 5", 10, "character 824681.bmp"},
        {16325604, "female 1", 10, "character 16325604.bmp"},
    };
    for (const Case& c : cases) {
        Panels p;
        p.Character(p.ann).characterID = c.characterID;
        ctlAgentEditor* panel = p.ShowCharacter(p.ann);
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(p.w->currentEditorName(), QStringLiteral("ctlAgentEditor"));
        EXPECT_EQ(panel->txtName->text(), QStringLiteral("Ann"));
        EXPECT_EQ(panel->txtName->toolTip(), QStringLiteral("The Character Name"));
        ASSERT_EQ(panel->lstImage->count(), c.entries) << c.characterID;
        EXPECT_EQ(SelectedText(panel->lstImage), QString::fromUtf8(c.selected));
        // The none entry heads the list only when no picture is assigned. Otherwise "male 1" is
        // first.
        EXPECT_EQ(panel->lstImage->item(0)->text(), c.characterID == 0 ? kNone : QStringLiteral("male 1"));
        EXPECT_EQ(PictureFile(panel->imgCharacter), QString::fromUtf8(c.pictureFile));
        // Filling the panel changed nothing.
        EXPECT_EQ(p.Character(p.ann).characterID, c.characterID);
        EXPECT_EQ(p.Character(p.ann).txtName, QStringLiteral("Ann"));
        p.ExpectNoFailure();
    }
}

TEST(CharacterPanel, EachPictureNameCarriesItsIdentifier) {
    struct Case {
        const char* name;
        int characterID;
    };
    // Every picture name and the id stored when it is chosen. The list has to show them in this
    // order.
    const Case cases[] = {{"male 1", 10036533},   {"male 2", 16320942},   {"male 3", 8032942},  {"male 4", 8075578},
                          {"male 5", 824681},     {"female 1", 16325604}, {"female 2", 7627452}, {"female 3", 8034986},
                          {"female 4", 8065971},  {"female 5", 8076098}};
    Panels p;
    ctlAgentEditor* panel = p.ShowCharacter(p.bob);
    QStringList names;
    for (const Case& c : cases) names << QString::fromUtf8(c.name);
    EXPECT_EQ(Entries(panel->lstImage), names);
    for (const Case& c : cases) {
        // Every choice starts from a Character without picture.
        p.Character(p.ann).characterID = 0;
        panel = p.ShowCharacter(p.ann);
        ASSERT_EQ(panel->lstImage->item(0)->text(), kNone);
        Choose(panel->lstImage, QString::fromUtf8(c.name));
        EXPECT_EQ(p.Character(p.ann).characterID, c.characterID) << c.name;
        EXPECT_EQ(PictureFile(panel->imgCharacter), QStringLiteral("character %1.bmp").arg(c.characterID));
        // The "<none selected>" entry is gone; the choice stays selected.
        EXPECT_EQ(Entries(panel->lstImage), names) << c.name;
        EXPECT_EQ(SelectedText(panel->lstImage), QString::fromUtf8(c.name));
    }
    // A later choice simply changes the picture.
    Choose(panel->lstImage, QStringLiteral("male 2"));
    EXPECT_EQ(p.Character(p.ann).characterID, 16320942);
    EXPECT_EQ(panel->lstImage->count(), 10);
    p.ExpectNoFailure();
}

TEST(CharacterPanel, AClickedPictureStaysTheHighlightedOne) {
    // A press, a small move with the button held and a release, as a hand makes
    // it: the "<none selected>" entry leaving the list must not move the
    // highlight (or the choice) onto the next entry.
    Panels p;
    p.w->show();
    p.Character(p.ann).characterID = 0;
    ctlAgentEditor* panel = p.ShowCharacter(p.ann);
    QListWidget* list = panel->lstImage;
    // The row centre is taken while the none entry still heads the list. Once the press assigns a
    // picture that entry goes away and every row moves up by one, which is exactly the shift the
    // test guards against.
    const QPoint at = list->visualItemRect(list->findItems(QStringLiteral("male 3"), Qt::MatchExactly).first()).center();
    QWidget* viewport = list->viewport();
    auto send = [viewport](QEvent::Type type, const QPoint& pos, Qt::MouseButtons held) {
        QMouseEvent event(type, pos, viewport->mapToGlobal(pos), Qt::LeftButton, held, Qt::NoModifier);
        QApplication::sendEvent(viewport, &event);
    };
    send(QEvent::MouseButtonPress, at, Qt::LeftButton);
    send(QEvent::MouseMove, at + QPoint(1, 1), Qt::LeftButton);
    send(QEvent::MouseButtonRelease, at + QPoint(1, 1), Qt::NoButton);
    // Lets any queued list updates run before the highlight is checked.
    QCoreApplication::processEvents();
    EXPECT_EQ(SelectedText(list), QStringLiteral("male 3"));
    EXPECT_EQ(list->currentItem()->text(), QStringLiteral("male 3"));
    EXPECT_EQ(p.Character(p.ann).characterID, 8032942);
    EXPECT_EQ(list->item(0)->text(), QStringLiteral("male 1"));  // the "<none selected>" entry is gone
    p.ExpectNoFailure();
}

TEST(CharacterPanel, RenamingChangesTheCharacterListEntryAtOnce) {
    Panels p;
    QListWidget* list = p.w->CharacterListWidget();
    ASSERT_EQ(Entries(list), (QStringList{QStringLiteral("New Character 1"), QStringLiteral("Ann"), QStringLiteral("Bob")}));
    ctlAgentEditor* panel = p.ShowCharacter(p.ann);
    // An empty name is allowed and shows as an empty list entry. Row 1 is always Ann's entry, so
    // its position is the check.
    for (const char* typed : {"A", "Anna", "", "Anna Lee"}) {
        panel->txtName->setText(QString::fromUtf8(typed));
        EXPECT_EQ(list->item(1)->text(), QString::fromUtf8(typed));
        EXPECT_EQ(p.Character(p.ann).txtName, QString::fromUtf8(typed));
    }
    EXPECT_EQ(list->item(0)->text(), QStringLiteral("New Character 1"));
    EXPECT_EQ(list->item(2)->text(), QStringLiteral("Bob"));
    EXPECT_EQ(p.Character(p.bob).txtName, QStringLiteral("Bob"));
    // Panels created afterwards offer the new name.
    auto* tipPanel = p.Show<ctlAsideEditor>(p.tip);
    EXPECT_TRUE(Entries(tipPanel->cbxCharacter).contains(QStringLiteral("Anna Lee")));
}

TEST(CharacterPanel, RightReleaseOnTheNamePopsUpTheEditMenu) {
    Panels p;
    ctlAgentEditor* panel = p.ShowCharacter(p.bob);
    RightRelease(panel->txtName);
    EXPECT_EQ(p.prompts.menus.size(), 1u);
    EXPECT_EQ(panel->txtName->contextMenuPolicy(), Qt::PreventContextMenu);
}

// ---- Coaching Tip -------------------------------------------------------------------

TEST(TipPanel, ShowsTheTipWithoutWritingBack) {
    // The tip must show the same way under both preferences. Only whether the name field is
    // enabled differs.
    for (int preference : {0, 1}) {
        Panels p(preference);
        auto* panel = p.Show<ctlAsideEditor>(p.tip);
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(p.w->currentEditorName(), QStringLiteral("ctlAsideEditor"));
        EXPECT_EQ(panel->txtName->text(), QStringLiteral("Mind the budget"));
        EXPECT_EQ(panel->txtName->toolTip(), QStringLiteral("The Comment Name"));
        EXPECT_EQ(panel->txtTip->toPlainText(), QStringLiteral("Ask about\nthe budget"));
        EXPECT_EQ(panel->txtTip->toolTip(), QStringLiteral("The Comment Text"));
        EXPECT_EQ(panel->cbxCharacter->toolTip(), QStringLiteral("The Assigned Character"));
        EXPECT_EQ(panel->lblName->text().contains(QStringLiteral("(change default preference)")), true);
        EXPECT_EQ(panel->txtName->isEnabled(), preference == 0);
        // With the preference on, showing a text that differs from the name keeps the name.
        EXPECT_EQ(p.Tip().txtName, QStringLiteral("Mind the budget"));
        EXPECT_EQ(p.Tip().txtText, QStringLiteral("Ask about\r\nthe budget"));
        EXPECT_EQ(p.Text(p.tip), QStringLiteral("Mind the budget"));
        p.ExpectNoFailure();
    }
}

TEST(TipPanel, NameReachesTheTipNodeAndEveryShortcutNode) {
    Panels p(0);
    auto* panel = p.Show<ctlAsideEditor>(p.tip);
    // Every shortcut's tree text is kShortcutTextPrefix plus the tip name, so an empty name leaves
    // just the prefix.
    for (const char* typed : {"W", "Watch the clock", ""}) {
        const QString name = QString::fromUtf8(typed);
        panel->txtName->setText(name);
        EXPECT_EQ(p.Tip().txtName, name);
        EXPECT_EQ(p.Text(p.tip), name);
        for (const QString& shortcut : {p.tipShortB, p.tipShortC})
            EXPECT_EQ(p.Text(shortcut), kShortcutTextPrefix + name) << typed;
    }
}

TEST(TipPanel, TextSetsTheNameOnlyWithThePreferenceOn) {
    struct Case {
        int preference;
        QString typed;
        QString storedText;
        QString name;  // the tip's name afterwards
    };
    const QString longText = QString(300, QLatin1Char('x'));
    // Worked case: the stored text "a\r\nb" followed by 300 y's is cut to 255 characters, which is
    // 4 plus 251 y's. The break pair then becomes one blank, giving "a b" and 251 y's, 254
    // characters in all.
    const QString pairsText = QStringLiteral("a\nb") + QString(300, QLatin1Char('y'));
    const Case cases[] = {
        {1, QStringLiteral("Ask about\nthe budget today"), QStringLiteral("Ask about\r\nthe budget today"),
         QStringLiteral("Ask about the budget today")},
        {1, longText, longText, QString(255, QLatin1Char('x'))},
        // 255 characters counted with the line break pair, which becomes one blank.
        {1, pairsText, QStringLiteral("a\r\nb") + QString(300, QLatin1Char('y')),
         QStringLiteral("a b") + QString(251, QLatin1Char('y'))},
        {0, QStringLiteral("Ask about\nthe budget today"), QStringLiteral("Ask about\r\nthe budget today"),
         QStringLiteral("Mind the budget")},
    };
    for (const Case& c : cases) {
        Panels p(c.preference);
        auto* panel = p.Show<ctlAsideEditor>(p.tip);
        panel->txtTip->setPlainText(c.typed);
        EXPECT_EQ(p.Tip().txtText, c.storedText);
        EXPECT_EQ(p.Tip().txtName, c.name) << c.preference;
        EXPECT_EQ(panel->txtName->text(), c.name);
        EXPECT_EQ(p.Text(p.tip), c.name);
        for (const QString& shortcut : {p.tipShortB, p.tipShortC}) EXPECT_EQ(p.Text(shortcut), kShortcutTextPrefix + c.name);
    }
}

TEST(TipPanel, CharacterListAndTheNoneEntry) {
    Panels p;
    auto* panel = p.Show<ctlAsideEditor>(p.tip);
    const QStringList characters = {QStringLiteral("New Character 1"), QStringLiteral("Ann"), QStringLiteral("Bob")};
    // The none entry comes first, followed by the Characters in document order.
    EXPECT_EQ(Entries(panel->cbxCharacter), QStringList{kNone} + characters);
    EXPECT_EQ(panel->cbxCharacter->currentText(), kNone);
    EXPECT_TRUE(PictureFile(panel->imgCharacterComment).isEmpty());

    // "<none selected>" chosen before any Character: nothing else changes.
    Choose(panel->cbxCharacter, kNone);
    EXPECT_EQ(p.Tip().agentID, 0);
    EXPECT_EQ(Entries(panel->cbxCharacter), QStringList{kNone} + characters);

    // A Character without picture: assigned, the picture stays, the none entry goes.
    Choose(panel->cbxCharacter, QStringLiteral("Ann"));
    EXPECT_EQ(p.Tip().agentID, p.ann);
    EXPECT_TRUE(PictureFile(panel->imgCharacterComment).isEmpty());
    EXPECT_EQ(Entries(panel->cbxCharacter), characters);

    // Bob carries picture id 824681, so the tip label points at that id's coaching tip file.
    Choose(panel->cbxCharacter, QStringLiteral("Bob"));
    EXPECT_EQ(p.Tip().agentID, p.bob);
    EXPECT_EQ(PictureFile(panel->imgCharacterComment), QStringLiteral("coaching tip 824681.bmp"));

    // Shown again: Bob selected with his picture, no none entry.
    panel = p.Show<ctlAsideEditor>(p.tip);
    EXPECT_EQ(Entries(panel->cbxCharacter), characters);
    EXPECT_EQ(panel->cbxCharacter->currentText(), QStringLiteral("Bob"));
    EXPECT_EQ(panel->cbxCharacter->currentData().toInt(), p.bob);
    EXPECT_EQ(PictureFile(panel->imgCharacterComment), QStringLiteral("coaching tip 824681.bmp"));
    p.ExpectNoFailure();
}

TEST(TipPanel, FocusSetsTheDropHighlightAndRightReleasePopsUpTheEditMenu) {
    Panels p(0);
    auto* panel = p.Show<ctlAsideEditor>(p.tip);
    // Focus in any of the three fields highlights the tip's node. Only the two text fields are
    // then checked for the edit menu.
    for (QWidget* field : std::initializer_list<QWidget*>{panel->txtName, panel->txtTip, panel->cbxCharacter}) {
        p.w->Tree().SetDropHighlightKey(QString());
        FocusIn(field);
        EXPECT_EQ(p.w->Tree().DropHighlightKey(), p.tip) << field->objectName().toStdString();
    }
    for (QWidget* field : std::initializer_list<QWidget*>{panel->txtName, panel->txtTip}) {
        const size_t menus = p.prompts.menus.size();
        RightRelease(field);
        EXPECT_EQ(p.prompts.menus.size(), menus + 1) << field->objectName().toStdString();
    }
}

// ---- Tip Shortcut -------------------------------------------------------------------

TEST(TipShortcutPanel, ShowsTheTargetTipReadOnly) {
    struct Case {
        const char* assigned;  // the tip's Character
        const char* character;
        const char* pictureFile;
    };
    // A tip with no Character, or with one whose picture id is 0, shows the 999999 placeholder
    // file. Bob shows his own file.
    const Case cases[] = {
        {"", "<none selected>", "coaching tip 999999.bmp"},
        {"Ann", "Ann", "coaching tip 999999.bmp"},  // a Character without picture
        {"Bob", "Bob", "coaching tip 824681.bmp"},
    };
    for (const Case& c : cases) {
        Panels p;
        const QString assigned = QString::fromUtf8(c.assigned);
        // Maps the case's Character name to its id, with an empty name meaning no Character.
        p.Tip().agentID = assigned.isEmpty() ? 0 : assigned == QLatin1String("Ann") ? p.ann : p.bob;
        auto* panel = p.Show<ctlAsideShortEditor>(p.tipShortC);
        ASSERT_NE(panel, nullptr) << c.assigned;
        EXPECT_EQ(p.w->currentEditorName(), QStringLiteral("ctlAsideShortEditor"));
        EXPECT_EQ(panel->txtName->text(), QStringLiteral("Mind the budget"));
        EXPECT_EQ(panel->txtCharacter->text(), QString::fromUtf8(c.character));
        EXPECT_EQ(panel->txtTip->toPlainText(), QStringLiteral("Ask about\nthe budget"));
        EXPECT_EQ(PictureFile(panel->imgCharacterComment), QString::fromUtf8(c.pictureFile));
        // The shortcut panel shows the tip read-only: all three fields are disabled, and only the
        // link button stays usable.
        for (QWidget* field : std::initializer_list<QWidget*>{panel->txtName, panel->txtCharacter, panel->txtTip})
            EXPECT_FALSE(field->isEnabled());
        EXPECT_TRUE(panel->cmdLink->isEnabled());
        EXPECT_EQ(panel->cmdLink->text(), QStringLiteral("Go To Related Coaching Tip"));
        EXPECT_EQ(panel->cmdLink->toolTip(), QStringLiteral("The Related Comment"));
        EXPECT_EQ(panel->txtName->toolTip(), QStringLiteral("The Comment Name"));
        EXPECT_EQ(panel->txtCharacter->toolTip(), QStringLiteral("The Comment Name"));
        EXPECT_EQ(panel->txtTip->toolTip(), QStringLiteral("The Comment Text"));
        p.ExpectNoFailure();
    }
}

TEST(TipShortcutPanel, ShowsTheTipsCurrentNameAndLeadsToIt) {
    Panels p(0);
    // Renaming through the tip's own panel, with preference 0 so the name field is enabled.
    p.Show<ctlAsideEditor>(p.tip)->txtName->setText(QStringLiteral("Renamed"));
    auto* panel = p.Show<ctlAsideShortEditor>(p.tipShortB);
    EXPECT_EQ(panel->txtName->text(), QStringLiteral("Renamed"));
    EXPECT_EQ(p.Text(p.tipShortB), QStringLiteral("Shortcut to...Renamed"));
    // The link button selects the tip's node and hosts the tip panel, as a tree click would.
    panel->cmdLink->click();
    EXPECT_EQ(p.w->Tree().SelectedKey(), p.tip);
    EXPECT_EQ(p.w->currentEditorName(), QStringLiteral("ctlAsideEditor"));
    auto* tipPanel = qobject_cast<ctlAsideEditor*>(p.w->Host().Current());
    ASSERT_NE(tipPanel, nullptr);
    EXPECT_EQ(tipPanel->txtName->text(), QStringLiteral("Renamed"));
    p.ExpectNoFailure();
}

// ---- Picture files --------------------------------------------------------------------

TEST(PanelPictures, PictureFilesAreShownAndMissingOnesGiveTheBuiltInPicture) {
    Panels p;
    const QColor tipColour(10, 120, 220), placeholderColour(240, 90, 20), characterColour(90, 30, 140);
    p.WritePicture(QStringLiteral("coaching tip 824681.bmp"), tipColour);
    p.WritePicture(QStringLiteral("coaching tip 999999.bmp"), placeholderColour);
    p.WritePicture(QStringLiteral("character 824681.bmp"), characterColour);
    struct Case {
        const char* what;
        std::function<QLabel*()> show;
        // An invalid colour marks cases that should show the built-in picture, which is checked at
        // the corner rather than the middle.
        QColor expected;  // invalid: the built-in picture
    };
    const Case cases[] = {
        {"tip of Bob", [&] { p.Tip().agentID = p.bob; return p.Show<ctlAsideEditor>(p.tip)->imgCharacterComment; }, tipColour},
        {"tip shortcut, no Character",
         [&] { p.Tip().agentID = 0; return p.Show<ctlAsideShortEditor>(p.tipShortB)->imgCharacterComment; }, placeholderColour},
        {"Character Bob", [&] { return p.ShowCharacter(p.bob)->imgCharacter; }, characterColour},
        {"Character without picture", [&] { return p.ShowCharacter(p.ann)->imgCharacter; }, QColor()},
        {"tip of a Character whose file is missing",
         [&] {
             // Gives Ann the "female 5" id, whose coaching tip file is never written, so her tip
             // must fall back to the built-in picture.
             p.Character(p.ann).characterID = 8076098;
             p.Tip().agentID = p.ann;
             return p.Show<ctlAsideEditor>(p.tip)->imgCharacterComment;
         },
         QColor()},
    };
    for (const Case& c : cases) {
        QLabel* label = c.show();
        ASSERT_NE(label, nullptr) << c.what;
        const QPixmap shown = label->pixmap();
        ASSERT_FALSE(shown.isNull()) << c.what;
        if (c.expected.isValid()) EXPECT_EQ(Middle(shown), c.expected) << c.what;
        else EXPECT_EQ(Corner(shown), kBuiltInCorner) << c.what;
    }
    // Choosing a picture whose file is missing replaces a shown picture by the built-in one.
    ctlAgentEditor* panel = p.ShowCharacter(p.bob);
    EXPECT_EQ(Middle(panel->imgCharacter->pixmap()), characterColour);
    // female 4 has no written file, so Bob's shown picture has to switch to the built-in one.
    Choose(panel->lstImage, QStringLiteral("female 4"));
    EXPECT_EQ(Corner(panel->imgCharacter->pixmap()), kBuiltInCorner);
    p.ExpectNoFailure();
}

// ---- Screenshots (run by hand) --------------------------------------------------------

// Saves each panel and the background dialog as pictures in /tmp. With
// TALVERO_IMAGES pointing at a built images folder the real pictures are shown.
TEST(PanelScreenshots, DISABLED_SavePanelPictures) {
    Panels p(0);
    // When unset, the window keeps the fixture's own images path, and the panels show the built-in
    // pictures.
    const QString images = qEnvironmentVariable("TALVERO_IMAGES");
    if (!images.isEmpty()) p.w->SetImagesPath(QDir(images).absolutePath() + QLatin1Char('/'));
    p.w->resize(1000, 640);
    p.w->show();
    p.w->Document().ConversationName = QStringLiteral("Budget review");
    p.w->Document().ConversationIntro = QStringLiteral("You meet Bob to review the quarter's budget.");
    p.Tip().agentID = p.bob;
    // Processes pending events first, so the latest layout and paint are in place before the
    // widget is grabbed.
    auto save = [&](QWidget* widget, const char* name) {
        QCoreApplication::processEvents();
        widget->grab().save(QStringLiteral("/tmp/panel-%1.png").arg(QLatin1String(name)));
    };
    auto* convers = p.Show<ctlConversEditor>(kRootKey);
    save(p.w.get(), "window");
    save(convers, "conversation");
    frmBackground* dialog = convers->OpenBackgroundDialog();
    save(dialog, "background-dialog");
    // Closes the dialog before the next panels are shown and saved.
    dialog->cmdCancel_Click();
    save(p.ShowCharacter(p.ann), "character-none");
    save(p.ShowCharacter(p.bob), "character");
    save(p.Show<ctlAsideEditor>(p.tip), "tip");
    save(p.Show<ctlAsideShortEditor>(p.tipShortB), "tip-shortcut");
}
