/*
 * Exercises drag and drop between the palette tree and the conversation tree of the main window
 * through DragController. Tests either call its MouseDown, MouseMove and MouseUp directly or send
 * real mouse events to the tree viewports. Each test builds a fresh DragWindow, which owns a
 * temporary settings folder, scripted prompts and a new document. The tests then check the
 * document, the selection, the editor panel, the status text, the shown pointer and the undo
 * history. Drops that may move a node consult the scripted answers, so a test sets prompts.answers
 * before dragging and reads prompts.messages afterwards.
 */
#include "ScriptedPrompts.h"

#include "ui/app/AppSettings.h"
#include "ui/app/frmMain.h"
#include "ui/editing/DragController.h"
#include "ui/editing/TreeWidgetAdapter.h"
#include "core/file/DocumentFile.h"
#include "core/model/Keys.h"

#include <QAction>
#include <QApplication>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <map>

using namespace talvero;
using talvero::test::ScriptedPrompts;

namespace {

// Key of the conversation item at the top of the conversation tree: a comment dropped on it
// becomes the root comment.
const QString kRootKey = QStringLiteral("CC00000000");

// A move far enough from the press to start a drag.
QPoint Away() { return QPoint(QApplication::startDragDistance(), 0); }

// Members are destroyed in reverse order, so the window goes before the settings and prompts it
// was built with, and the temporary folder goes last.
struct DragWindow {
    QTemporaryDir dir;
    ScriptedPrompts prompts;
    std::unique_ptr<AppSettings> settings;
    std::unique_ptr<frmMain> w;

    DragWindow() {
        // The settings file lives in the temporary folder, so every window starts from its own
        // empty settings.
        settings = std::make_unique<AppSettings>(dir.filePath(QStringLiteral("settings.ini")));
        w = std::make_unique<frmMain>(prompts, *settings, dir.path() + QLatin1Char('/'));
        w->resize(1000, 700);
        w->show();
        // A new document gives the conversation tree its conversation item under kRootKey.
        w->mnuFileNew_Click();
        // Drops messages raised during setup, so tests count only the prompts their own drag
        // causes.
        prompts.messages.clear();
    }
    QTreeWidget& Palette() { return *w->PaletteWidget(); }
    QTreeWidget& Conversation() { return *w->ConversationTreeWidget(); }
    QPoint At(QTreeWidget& tree, const QString& key) {
        // Picks the adapter that belongs to the given tree by comparing widget addresses.
        TreeWidgetAdapter& adapter = &tree == &Palette() ? w->Palette() : w->Tree();
        // Scrolls first, because an item outside the view would give a rectangle outside the
        // viewport.
        tree.scrollToItem(adapter.Item(key));
        // The row's centre, in that tree's viewport coordinates.
        return tree.visualItemRect(adapter.Item(key)).center();
    }
    // Presses on a node, moves a little on it, then over the target, and releases there.
    void DragAndDrop(QTreeWidget& from, const QString& fromKey, const QString& toKey) {
        DragController& drag = w->Drag();
        const QPoint start = At(from, fromKey);
        drag.MouseDown(from, Qt::LeftButton, start);
        // This move crosses the drag distance and starts the drag on the pressed node.
        drag.MouseMove(from, Qt::LeftButton, start + Away());
        // Every event goes to the tree pressed, so the target is mapped into that tree's viewport.
        // When from is the conversation tree, the mapping leaves the point as it is.
        const QPoint target = From(from, At(Conversation(), toKey));
        drag.MouseMove(from, Qt::LeftButton, target);
        drag.MouseUp(from, Qt::LeftButton, target);
    }
    // A point of the conversation tree's viewport in the coordinates of another tree's viewport.
    QPoint From(QTreeWidget& tree, const QPoint& conversationPoint) {
        // Goes through screen coordinates. The result may lie outside the other viewport, for
        // example to its right when the conversation tree sits beside it.
        return tree.viewport()->mapFromGlobal(Conversation().viewport()->mapToGlobal(conversationPoint));
    }
};

}  // namespace

// Dropping the palette comment on the conversation item creates the root comment and selects it.
// It opens the comment editor and leaves no drag state, highlight or pointer behind.
TEST(DragDrop, PaletteCommentOntoTheConversationBecomesTheRootComment) {
    DragWindow t;
    t.DragAndDrop(t.Palette(), QStringLiteral("PN"), kRootKey);
    const int root = t.w->Document().RootNodeID;
    ASSERT_TRUE(t.w->Document().nodules.Contains(root));
    // Rebuilds the new comment's tree key from its type and id, to compare it with the selection.
    const QString key = BuildConversationKey(TypeLetter::Nodule, root);
    EXPECT_EQ(t.w->Tree().SelectedKey(), key);
    EXPECT_EQ(t.w->currentEditorName(), QStringLiteral("ctlNodeEditor"));
    EXPECT_EQ(t.w->StatusText(), QStringLiteral("You created a New Character Comment under Conversation <Conversation Title>"));
    EXPECT_FALSE(t.w->Drag().dragActive);
    EXPECT_TRUE(t.w->Tree().DropHighlightKey().isEmpty());
    EXPECT_TRUE(t.w->Drag().ShownPointer().isEmpty());

    // A second comment on the conversation is refused: nothing changes.
    t.DragAndDrop(t.Palette(), QStringLiteral("PN"), kRootKey);
    // The refused drop adds no comment and clears the status text.
    EXPECT_EQ(t.w->Document().nodules.Count(), 1);
    EXPECT_TRUE(t.w->StatusText().isEmpty());
}

TEST(DragDrop, DragOverShowsTheVerdictAndTheStatusText) {
    DragWindow t;
    // Creates the root comment first, so the response entry has somewhere to go.
    t.DragAndDrop(t.Palette(), QStringLiteral("PN"), kRootKey);
    const QString root = BuildConversationKey(TypeLetter::Nodule, t.w->Document().RootNodeID);
    DragController& drag = t.w->Drag();
    const QPoint start = t.At(t.Palette(), QStringLiteral("PL"));
    drag.MouseDown(t.Palette(), Qt::LeftButton, start);
    drag.MouseMove(t.Palette(), Qt::LeftButton, start + Away());
    EXPECT_TRUE(drag.dragActive);
    EXPECT_EQ(drag.dragKey, QStringLiteral("PL"));
    // Still over the palette, the pointer shows the dragged kind without a verdict.
    EXPECT_EQ(drag.ShownPointer(), QStringLiteral("node"));
    drag.MouseMove(t.Palette(), Qt::LeftButton, t.From(t.Palette(), t.At(t.Conversation(), root)));
    // Over the comment, the response may drop: the pointer, the highlight and the status all say
    // so.
    EXPECT_EQ(drag.ShownPointer(), QStringLiteral("alternative"));
    EXPECT_TRUE(drag.dropAllowed);
    EXPECT_EQ(t.w->Tree().DropHighlightKey(), root);
    EXPECT_EQ(t.w->StatusText(),
              QStringLiteral("You may Drop a New Learner Response on Character Comment New Character Comment 1"));
    drag.MouseMove(t.Palette(), Qt::LeftButton, t.From(t.Palette(), t.At(t.Conversation(), kRootKey)));
    // A response may not go onto the conversation item.
    EXPECT_EQ(drag.ShownPointer(), QStringLiteral("NoDrop"));
    EXPECT_FALSE(drag.dropAllowed);
    // At already gives palette coordinates, so no mapping is needed here.
    drag.MouseMove(t.Palette(), Qt::LeftButton, t.At(t.Palette(), QStringLiteral("PS")));
    EXPECT_EQ(t.w->StatusText(), QStringLiteral("You can NOT Drop objects onto the Palette."));
    drag.MouseUp(t.Palette(), Qt::LeftButton, t.At(t.Palette(), QStringLiteral("PS")));
    EXPECT_FALSE(drag.dragActive);
    // Releasing over the palette drops nothing.
    EXPECT_EQ(t.w->Document().alternatives.Count(), 0);
}

TEST(DragDrop, TheConversationItemAndAStrayPressNeverDrag) {
    DragWindow t;
    DragController& drag = t.w->Drag();
    // The palette's conversation entry refuses to drag at once, with a NoDrop pointer and a status
    // line. The release then clears the pointer.
    const QPoint start = t.At(t.Palette(), QStringLiteral("PC"));
    drag.MouseDown(t.Palette(), Qt::LeftButton, start);
    drag.MouseMove(t.Palette(), Qt::LeftButton, start + Away());
    EXPECT_FALSE(drag.dragActive);
    EXPECT_EQ(drag.ShownPointer(), QStringLiteral("NoDrop"));
    EXPECT_EQ(t.w->StatusText(), QStringLiteral("You can NOT Drag a Conversation"));
    drag.MouseUp(t.Palette(), Qt::LeftButton, start);
    EXPECT_TRUE(drag.ShownPointer().isEmpty());

    // A press on no node never drags.
    drag.MouseDown(t.Palette(), Qt::LeftButton, QPoint(2, t.Palette().viewport()->height() - 2));
    drag.MouseMove(t.Palette(), Qt::LeftButton, t.At(t.Palette(), QStringLiteral("PS")));
    EXPECT_FALSE(drag.dragActive);
    EXPECT_TRUE(drag.dragStartKey.isEmpty());
}

// A quick drag whose first reported move already lies on another row drags the
// node pressed; a move shorter than the drag distance starts nothing, and the
// view's selection stays on the pressed node meanwhile.
TEST(DragDrop, ADragStartsAtTheDragDistanceWithThePressedNode) {
    DragWindow t;
    ConversationTree& ops = t.w->Ops();
    // a holds r1 then r2. Making r2 visible puts both rows on screen.
    const QString a = ops.AddNodeNodule(kRootKey, QStringLiteral("PN"), 0, QStringLiteral("A"), false);
    const QString r1 = ops.AddNodeAlternative(a, QStringLiteral("PL"), 0, QStringLiteral("r1"));
    const QString r2 = ops.AddNodeAlternative(a, QStringLiteral("PL"), 0, QStringLiteral("r2"));
    t.w->Tree().EnsureVisible(r2);
    QWidget* view = t.Conversation().viewport();
    const QPoint start = t.At(t.Conversation(), r1);
    QTest::mousePress(view, Qt::LeftButton, Qt::NoModifier, start);
    // One pixel short of the drag distance.
    QTest::mouseMove(view, start + QPoint(QApplication::startDragDistance() - 1, 0));
    EXPECT_FALSE(t.w->Drag().dragActive);
    // One move that jumps a whole row still drags r1, the key noted at the press, not the row
    // under the pointer.
    QTest::mouseMove(view, t.At(t.Conversation(), r2));  // the next row at once
    EXPECT_TRUE(t.w->Drag().dragActive);
    EXPECT_EQ(t.w->Drag().dragKey, r1);
    EXPECT_EQ(t.w->Tree().SelectedKey(), r1);
    QTest::mouseRelease(view, Qt::LeftButton, Qt::NoModifier, t.At(t.Conversation(), r2));
    EXPECT_FALSE(t.w->Drag().dragActive);
}

// While a drag rests near the bottom of the conversation tree the tree scrolls,
// and the row under the pointer becomes the drop target.
TEST(DragDrop, ADragRestingAtTheEdgeScrollsTheTree) {
    DragWindow t;
    ConversationTree& ops = t.w->Ops();
    // Eighty responses make the tree taller than its viewport, so it has room to scroll.
    const QString comment = ops.AddNodeNodule(kRootKey, QStringLiteral("PN"), 0, QStringLiteral("A"), false);
    QStringList responses;
    for (int i = 0; i < 80; ++i) responses << ops.AddNodeAlternative(comment, QStringLiteral("PL"), 0, QString::number(i));
    t.w->Tree().ExpandBranch(kRootKey);
    QTreeWidget& tree = t.Conversation();
    DragController& drag = t.w->Drag();
    // Starts at the top, so responses[1] is on screen and the tree can scroll down.
    tree.verticalScrollBar()->setValue(0);
    const QPoint from = tree.visualItemRect(t.w->Tree().Item(responses[1])).center();
    drag.MouseDown(tree, Qt::LeftButton, from);
    // Four pixels above the viewport's bottom, inside the edge where the tree scrolls.
    const QPoint edge(from.x(), tree.viewport()->height() - 4);
    drag.MouseMove(tree, Qt::LeftButton, edge);
    // The first move starts the drag. The same point again lets the started drag see the pointer
    // resting at the edge.
    drag.MouseMove(tree, Qt::LeftButton, edge);
    ASSERT_TRUE(drag.dragActive);
    const int before = tree.verticalScrollBar()->value();
    // Lets the event loop run while the pointer rests, so the tree can scroll.
    QTest::qWait(400);
    EXPECT_GT(tree.verticalScrollBar()->value(), before);
    // After scrolling, the same viewport point lies over a later row, and the highlight follows
    // it.
    EXPECT_EQ(t.w->Tree().DropHighlightKey(), t.w->Tree().HitTest(edge));
    // Away from the edge the tree rests.
    drag.MouseMove(tree, Qt::LeftButton, QPoint(edge.x(), tree.viewport()->height() / 2));
    const int resting = tree.verticalScrollBar()->value();
    QTest::qWait(200);
    EXPECT_EQ(tree.verticalScrollBar()->value(), resting);
    drag.MouseUp(tree, Qt::LeftButton, QPoint(edge.x(), tree.viewport()->height() / 2));
}

// Dragging a palette entry over the conversation leaves one row marked: the target.
TEST(DragDrop, OverTheConversationThePaletteGivesUpItsHighlight) {
    DragWindow t;
    DragController& drag = t.w->Drag();
    const QPoint start = t.At(t.Palette(), QStringLiteral("PN"));
    drag.MouseDown(t.Palette(), Qt::LeftButton, start);
    // The press selects the pressed entry in the palette.
    EXPECT_EQ(t.w->Palette().SelectedKey(), QStringLiteral("PN"));
    drag.MouseMove(t.Palette(), Qt::LeftButton, start + Away());
    drag.MouseMove(t.Palette(), Qt::LeftButton, t.From(t.Palette(), t.At(t.Conversation(), kRootKey)));
    EXPECT_EQ(t.w->Tree().DropHighlightKey(), kRootKey);
    // Over the conversation, both the adapter and the widget drop the palette selection.
    EXPECT_TRUE(t.w->Palette().SelectedKey().isEmpty());
    EXPECT_TRUE(t.Palette().selectedItems().isEmpty());
    drag.MouseUp(t.Palette(), Qt::LeftButton, t.From(t.Palette(), t.At(t.Conversation(), kRootKey)));
}

TEST(DragDrop, MovingACommentAsksAndEachAnswerDoesItsPart) {
    // A fresh window for each answer. The tree is A with r1 leading to B and r2 leading nowhere,
    // and B is dragged onto r2.
    for (PromptAnswer answer : {PromptAnswer::Cancel, PromptAnswer::No, PromptAnswer::Yes}) {
        DragWindow t;
        ConversationTree& ops = t.w->Ops();
        const QString a = ops.AddNodeNodule(kRootKey, QStringLiteral("PN"), 0, QStringLiteral("A"), false);
        const QString r1 = ops.AddNodeAlternative(a, QStringLiteral("PL"), 0, QStringLiteral("r1"));
        const QString r2 = ops.AddNodeAlternative(a, QStringLiteral("PL"), 0, QStringLiteral("r2"));
        const QString b = ops.AddNodeNodule(r1, QStringLiteral("PN"), 0, QStringLiteral("B"), false);
        t.w->Tree().EnsureVisible(b);
        // One answer, for the one confirmation the move raises.
        t.prompts.answers = {answer};
        t.DragAndDrop(t.Conversation(), b, r2);
        ASSERT_EQ(t.prompts.messages.size(), 1u);
        EXPECT_EQ(t.prompts.Last().title, QStringLiteral("Move Confirmation"));
        EXPECT_EQ(t.prompts.Last().text, QStringLiteral("Do you want to move this Character Comment to a new location? "
                                                        "(Clicking 'no' will create a shortcut to it.)"));
        EXPECT_EQ(t.prompts.Last().buttons, PromptButtons::YesNoCancel);
        EXPECT_EQ(t.prompts.Last().defaultAnswer, PromptAnswer::Yes);
        // r2's response, looked up by the id in its key.
        const Alternative& second = t.w->Document().alternatives.Item(GetIDFromKey(r2));
        if (answer == PromptAnswer::Cancel) {
            EXPECT_EQ(t.w->StatusText(), QStringLiteral("Drop Canceled."));
            // Cancel leaves r2 leading nowhere and B where it was.
            EXPECT_EQ(second.toNodeID, 0);
            EXPECT_EQ(t.w->Tree().ParentKey(b), r1);
        } else if (answer == PromptAnswer::No) {
            // No keeps B under r1 and gives r2 a shortcut to it instead.
            EXPECT_EQ(second.toNodeType, TypeLetter::NoduleShort);
            EXPECT_EQ(t.w->Tree().ParentKey(b), r1);
            // The status texts are matched exactly, double spaces included.
            EXPECT_EQ(t.w->StatusText(), QStringLiteral("You created a  Character Comment Shortcut from Character Comment B "
                                                        "under Learner Response r2"));
        } else {
            EXPECT_EQ(t.w->Tree().ParentKey(b), r2);
            EXPECT_EQ(t.w->StatusText(), QStringLiteral("You moved  Character Comment B under Learner Response r2"));
            EXPECT_EQ(t.w->Tree().SelectedKey(), b);
        }
        EXPECT_FALSE(t.w->Drag().dragActive);
        EXPECT_TRUE(t.w->Tree().DropHighlightKey().isEmpty());
    }
}

TEST(DragDrop, RealMouseEventsOnTheTreesDriveTheDrag) {
    DragWindow t;
    QWidget* palette = t.Palette().viewport();
    const QPoint start = t.At(t.Palette(), QStringLiteral("PN"));
    // Real mouse events on the palette viewport drive the same controller as the direct calls do.
    QTest::mousePress(palette, Qt::LeftButton, Qt::NoModifier, start);
    QTest::mouseMove(palette, start + Away());
    const QPoint target = t.From(t.Palette(), t.At(t.Conversation(), kRootKey));
    QTest::mouseMove(palette, target);
    EXPECT_TRUE(t.w->Drag().dragActive);
    EXPECT_EQ(t.w->Tree().DropHighlightKey(), kRootKey);
    QTest::mouseRelease(palette, Qt::LeftButton, Qt::NoModifier, target);
    // The drop created exactly one comment.
    EXPECT_EQ(t.w->Document().nodules.Count(), 1);
    EXPECT_FALSE(t.w->Drag().dragActive);
}

TEST(DragDrop, ARefusedDragLeavesThePanelOfTheSelectedNode) {
    // The press selects the Conversation node, which cannot be dragged: after the
    // release the panel is the Conversation's, not the one shown before.
    DragWindow t;
    // Adds a comment and a response, selects the response and shows its panel through the mouse-up
    // handler.
    const QString comment = t.w->Ops().AddNodeNodule(kRootKey, QStringLiteral("PN"), 0, QStringLiteral("A"), false);
    const QString response = t.w->Ops().AddNodeAlternative(comment, QStringLiteral("PL"), 0, QStringLiteral("r"));
    t.w->Tree().SetSelectedKey(response);
    t.w->tvConversation_MouseUp(Qt::LeftButton);
    ASSERT_EQ(t.w->currentEditorName(), QStringLiteral("ctlAltEditor"));
    QWidget* viewport = t.Conversation().viewport();
    const QPoint at = t.At(t.Conversation(), kRootKey);
    // Builds each event with an explicit held-button state: left held for the press and the move,
    // none for the release. sendEvent delivers each one at once.
    auto send = [viewport](QEvent::Type type, const QPoint& pos, Qt::MouseButtons held) {
        QMouseEvent event(type, pos, viewport->mapToGlobal(pos), Qt::LeftButton, held, Qt::NoModifier);
        QApplication::sendEvent(viewport, &event);
    };
    send(QEvent::MouseButtonPress, at, Qt::LeftButton);
    send(QEvent::MouseMove, at + QPoint(12, 0), Qt::LeftButton);
    send(QEvent::MouseButtonRelease, at + QPoint(12, 0), Qt::NoButton);
    // Runs whatever the events posted before the checks.
    QCoreApplication::processEvents();
    EXPECT_EQ(t.w->Tree().SelectedKey(), kRootKey);
    EXPECT_EQ(t.w->currentEditorName(), QStringLiteral("ctlConversEditor"));
    EXPECT_TRUE(t.w->Drag().ShownPointer().isEmpty());
}

// Every kind of drop is one step of the history, named after what it did: one
// undo gives back the document as saved before the drop, one redo the drop again.
TEST(DragDrop, EachDropIsOneNamedUndoStep) {
    // One drop: its source, the name of its target in node, the prompt answer, the expected undo
    // label and whether a confirmation appears.
    struct Case {
        const char* drag;  // a palette key, or the name of a node below
        // The name of the target node in the map below.
        const char* onto;
        PromptAnswer answer;
        QString label;     // empty: "Add" and the new node's name
        // Whether the drop asks exactly one confirmation.
        bool asks;
    };
    // Three palette adds; B moved or made a shortcut by answer; A onto r3 making a shortcut
    // without asking; r1 moved onto D; and the shortcut O moved without asking.
    const Case cases[] = {
        {"PN", "r3", PromptAnswer::Ok, QString(), false},
        {"PL", "B", PromptAnswer::Ok, QString(), false},
        {"PS", "B", PromptAnswer::Ok, QString(), false},
        {"B", "r3", PromptAnswer::Yes, QStringLiteral("Move 'B'"), true},
        {"B", "r3", PromptAnswer::No, QStringLiteral("Shortcut to 'B'"), true},
        {"A", "r3", PromptAnswer::Ok, QStringLiteral("Shortcut to 'A'"), false},  // within its own branch
        {"r1", "D", PromptAnswer::Yes, QStringLiteral("Move 'r1'"), true},
        {"O", "r3", PromptAnswer::Ok, QStringLiteral("Move 'Shortcut to...B'"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.drag) + " onto " + c.onto);
        DragWindow t;
        ConversationTree& ops = t.w->Ops();
        // A: r1 -> B, r2 -> D, r3 leads nowhere, r4 -> F -> shortcut to B.
        std::map<QString, QString> node;
        node["A"] = ops.AddNodeNodule(kRootKey, QStringLiteral("PN"), 0, QStringLiteral("A"), false);
        node["r1"] = ops.AddNodeAlternative(node["A"], QStringLiteral("PL"), 0, QStringLiteral("r1"));
        node["r2"] = ops.AddNodeAlternative(node["A"], QStringLiteral("PL"), 0, QStringLiteral("r2"));
        node["r3"] = ops.AddNodeAlternative(node["A"], QStringLiteral("PL"), 0, QStringLiteral("r3"));
        node["B"] = ops.AddNodeNodule(node["r1"], QStringLiteral("PN"), 0, QStringLiteral("B"), false);
        node["D"] = ops.AddNodeNodule(node["r2"], QStringLiteral("PN"), 0, QStringLiteral("D"), false);
        node["r4"] = ops.AddNodeAlternative(node["A"], QStringLiteral("PL"), 0, QStringLiteral("r4"));
        node["F"] = ops.AddNodeNodule(node["r4"], QStringLiteral("PN"), 0, QStringLiteral("F"), false);
        // O is a shortcut to B, placed under F.
        node["O"] = ops.AddNodeNoduleShort(node["F"], node["B"], 0, QString(), false, false);
        // Expands everything and lets the layout settle, so At finds every row on screen.
        t.w->Tree().ExpandBranch(kRootKey);
        QCoreApplication::processEvents();
        const ConversationDocument& doc = t.w->Document();
        // Snapshot of the saved form. Every snapshot uses the same arguments, so equal documents
        // give equal bytes.
        const QByteArray before = DocumentFileContent(doc, false, QStringLiteral("FIXED1"));

        // Keys starting with 'P' are palette keys and are used as given. Others are node names.
        const QString drag = c.drag[0] == 'P' ? QString::fromLatin1(c.drag) : node[c.drag];
        t.prompts.answers = {c.answer};
        t.DragAndDrop(c.drag[0] == 'P' ? t.Palette() : t.Conversation(), drag, node[c.onto]);
        QCoreApplication::processEvents();
        EXPECT_EQ(t.prompts.messages.size(), c.asks ? 1u : 0u);
        const QByteArray dropped = DocumentFileContent(doc, false, QStringLiteral("FIXED1"));
        // On failure, the status text tells why the drop changed nothing.
        ASSERT_NE(dropped, before) << t.w->StatusText().toStdString();
        const QString made = t.w->Tree().SelectedKey();
        // The selection after the drop is taken as the node made or moved. A palette add's label
        // is "Add" and that node's text in quotes.
        const QString label = c.label.isEmpty() ? QStringLiteral("Add '%1'").arg(t.w->Tree().Text(made)) : c.label;
        QAction* undo = t.w->MenuAction(QStringLiteral("mnuEditUndo"));
        EXPECT_EQ(undo->text(), QStringLiteral("Undo ") + label);

        undo->trigger();
        // One undo gives back the saved form from before the drop.
        EXPECT_EQ(DocumentFileContent(doc, false, QStringLiteral("FIXED1")), before);
        t.w->MenuAction(QStringLiteral("mnuEditRedo"))->trigger();
        // One redo gives back the dropped form and reselects the same node.
        EXPECT_EQ(DocumentFileContent(doc, false, QStringLiteral("FIXED1")), dropped);
        EXPECT_EQ(t.w->Tree().SelectedKey(), made);
    }
}
