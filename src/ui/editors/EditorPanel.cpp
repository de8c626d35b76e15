/*
 * Builds the shared frame of a property panel: a bold heading at the top of a vertical column,
 * then helpers that append captioned fields, lists, pictures, a Character row and a closing logo
 * in call order. An event filter routes watched events to handlers. Every handler runs through
 * Handle with the panel's module base and name plus a per-call procedure number and name.
 * WatchFocus and WatchContextMenu record those numbers in one Watch entry per field, which
 * eventFilter consults. Texts pass between document and fields through ToFieldText and
 * FromFieldText, which convert line breaks.
 */
#include "ui/editors/EditorPanel.h"

#include "core/session/DocumentSession.h"
#include "ui/editing/TreeWidgetAdapter.h"
#include "core/model/Keys.h"

#include <QComboBox>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include <optional>

namespace talvero {

EditorPanel::EditorPanel(const PanelContext& context, QWidget* parent, const QString& title, int moduleBase, const char* moduleName)
    : QWidget(parent), m_ctx(context), m_moduleBase(moduleBase), m_moduleName(moduleName),
      m_body(new QVBoxLayout(this)) {
    m_body->setContentsMargins(8, 4, 8, 4);
    m_body->setSpacing(3);
    // The heading is the column's first item; each Add helper appends below it, so a panel is
    // built top to bottom.
    auto* heading = new QLabel(title, this);
    heading->setObjectName(QStringLiteral("lblTitle"));
    QFont font = heading->font();
    font.setBold(true);
    font.setPointSizeF(font.pointSizeF() * 1.25);
    heading->setFont(font);
    m_body->addWidget(heading);
    m_body->addSpacing(4);
}

EditorPanel::~EditorPanel() = default;

QWidget* EditorPanel::ActiveControl() const {
    QWidget* focus = focusWidget();
    // Only a widget inside this panel counts; otherwise the result is nullptr.
    return focus && isAncestorOf(focus) ? focus : nullptr;
}

QLabel* EditorPanel::AddCaption(const QString& text) {
    auto* label = new QLabel(text, this);
    m_body->addWidget(label);
    return label;
}

QLineEdit* EditorPanel::AddLineField(const QString& caption, const QString& tooltip) {
    QLabel* label = AddCaption(caption);
    auto* field = new QLineEdit(this);
    field->setToolTip(tooltip);
    label->setBuddy(field);
    m_body->addWidget(field);
    // This also fires for text set while the panel is filled, so a programmatic fill scrolls back
    // to the start.
    connect(field, &QLineEdit::textChanged, this, [this, field] { ShowStart(field); });
    return field;
}

void EditorPanel::ShowStart(QLineEdit* field) {
    // A filled-in name shows its start, not its end; where the author types, the
    // cursor stays theirs.
    if (!field->hasFocus()) field->setCursorPosition(0);
}

void EditorPanel::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Also the fields a panel makes itself (a shortcut's Character, say).
    for (QLineEdit* field : findChildren<QLineEdit*>()) ShowStart(field);
}

QPlainTextEdit* EditorPanel::AddTextField(const QString& caption, const QString& tooltip) {
    QLabel* label = AddCaption(caption);
    auto* field = new QPlainTextEdit(this);
    field->setToolTip(tooltip);
    // The scroll bar is always shown, so the text width stays the same when the text grows past
    // the field's height.
    field->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Tab moves the focus on instead of inserting a tab character.
    field->setTabChangesFocus(true);
    label->setBuddy(field);
    // Stretch 1 gives text fields the column's spare height, while rows added without stretch keep
    // their size hint.
    m_body->addWidget(field, 1);
    return field;
}

QComboBox* EditorPanel::AddList(const QString& caption, const QString& tooltip) {
    QLabel* label = AddCaption(caption);
    auto* list = new QComboBox(this);
    list->setToolTip(tooltip);
    label->setBuddy(list);
    m_body->addWidget(list);
    return list;
}

QLabel* EditorPanel::AddPreferenceLink(int procedureNumber, const char* procedureName) {
    // The link target is never read; activating the link runs ShowOptions through Handle.
    auto* link = new QLabel(QStringLiteral("<a href=\"#\">(change default preference)</a>"), this);
    link->setObjectName(QStringLiteral("lblName"));
    link->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    connect(link, &QLabel::linkActivated, this, [this, procedureNumber, procedureName] {
        Handle(procedureNumber, procedureName, [this] { m_ctx.window.ShowOptions(); });
    });
    return link;
}

QLabel* EditorPanel::AddPicture(QBoxLayout* layout, const QSize& size) {
    auto* picture = new QLabel(this);
    picture->setFixedSize(size);
    picture->setFrameShape(QFrame::StyledPanel);
    picture->setAlignment(Qt::AlignCenter);
    // The picture is two pixels smaller than the label, leaving room for the frame, and
    // ShowPicture may replace it with a file's picture.
    picture->setPixmap(BuiltInPicture(size - QSize(2, 2)));
    layout->addWidget(picture);
    return picture;
}

QComboBox* EditorPanel::AddCharacterRow(const QSize& pictureSize, QLabel** picture) {
    auto* row = new QHBoxLayout;
    auto* column = new QVBoxLayout;
    auto* caption = new QLabel(QStringLiteral("Assigned Character:"), this);
    auto* list = new QComboBox(this);
    list->setObjectName(QStringLiteral("cbxCharacter"));
    list->setToolTip(QStringLiteral("The Assigned Character"));
    caption->setBuddy(list);
    column->addWidget(caption);
    column->addWidget(list);
    column->addStretch(1);
    // The column takes all the spare width, and the picture added next keeps its fixed size at the
    // right. The picture label is returned through the out parameter, which must not be null.
    row->addLayout(column, 1);
    *picture = AddPicture(row, pictureSize);
    (*picture)->setObjectName(QStringLiteral("imgCharacterComment"));
    m_body->addLayout(row);
    return list;
}

void EditorPanel::AddLogo(int procedureNumber, const char* procedureName) {
    m_body->addSpacing(6);
    auto* logo = new QLabel(this);
    logo->setObjectName(QStringLiteral("imgLogo"));
    // A missing icon file gives a null pixmap, which leaves the mark label empty while the text
    // still shows.
    const QPixmap mark = QIcon(m_ctx.iconsPath + QStringLiteral("talvero.png")).pixmap(20, 20);
    logo->setText(QStringLiteral("<span style='color:#1f3b63; font-weight:600'>Talvero</span>"));
    auto* row = new QHBoxLayout;
    auto* markLabel = new QLabel(this);
    markLabel->setPixmap(mark);
    row->addStretch(1);
    row->addWidget(markLabel);
    row->addWidget(logo);
    m_body->addLayout(row);
    // The text and the mark each get the filter and carry the handler's number and name as
    // properties. eventFilter reads these back to know which procedure applies.
    for (QLabel* part : {logo, markLabel}) {
        part->setCursor(Qt::PointingHandCursor);
        part->setToolTip(QStringLiteral("Visit the maker's web page"));
        part->installEventFilter(this);
        part->setProperty("logoNumber", procedureNumber);
        // fromLatin1 here and toLatin1 in eventFilter round-trip the name, so Handle gets a char
        // pointer again.
        part->setProperty("logoName", QString::fromLatin1(procedureName));
    }
}

EditorPanel::Watch& EditorPanel::WatchOf(QWidget* field) {
    // There is one entry per field. Repeated calls update the same entry, and the filter is
    // installed only on the first call.
    for (Watch& w : m_watches)
        if (w.field == field) return w;
    m_watches.push_back(Watch{field});
    field->installEventFilter(this);
    // The reference stays valid only until the next push_back, which may reallocate the vector, so
    // callers use it at once.
    return m_watches.back();
}

void EditorPanel::WatchFocus(QWidget* field, int procedureNumber, const char* procedureName) {
    Watch& w = WatchOf(field);
    // A number of 0 leaves focus unwatched, because eventFilter tests focusNumber.
    w.focusNumber = procedureNumber;
    w.focusName = procedureName;
}

void EditorPanel::WatchContextMenu(QWidget* field, int procedureNumber, const char* procedureName) {
    Watch& w = WatchOf(field);
    w.mouseUpNumber = procedureNumber;
    w.mouseUpName = procedureName;
    // Only the Edit menu is offered: the field's own menu stays away.
    field->setContextMenuPolicy(Qt::PreventContextMenu);
    // A plain text edit receives its mouse events on the viewport, not on itself. The viewport is
    // therefore filtered too, and it records its field in watchedField for eventFilter to map
    // back.
    if (auto* text = qobject_cast<QPlainTextEdit*>(field)) {
        text->viewport()->installEventFilter(this);
        text->viewport()->setProperty("watchedField", QVariant::fromValue<QObject*>(field));
    }
}

bool EditorPanel::eventFilter(QObject* watched, QEvent* event) {
    // Logo parts are recognised by their logoNumber property. Only a button release opens the
    // page, and that release is consumed.
    if (watched->property("logoNumber").isValid() && event->type() == QEvent::MouseButtonRelease) {
        const int number = watched->property("logoNumber").toInt();
        // The byte array holds the name's storage while Handle runs; constData of a temporary
        // would dangle.
        const QByteArray name = watched->property("logoName").toString().toLatin1();
        Handle(number, name.constData(), [this] { m_ctx.window.ShowMakerPage(); });
        return true;
    }
    QObject* fieldObject = watched;
    // Events on a text edit's viewport are matched against the field that owns the viewport.
    if (QObject* owner = watched->property("watchedField").value<QObject*>()) fieldObject = owner;
    for (const Watch& w : m_watches) {
        if (w.field != fieldObject) continue;
        // The keyboard's cut, copy and paste run the Edit menu's commands, which
        // know copied objects and Characters; the field's own would paste them raw.
        if (event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            std::optional<EditCommand> command;
            if (key->matches(QKeySequence::Paste)) command = EditCommand::Paste;
            else if (key->matches(QKeySequence::Copy)) command = EditCommand::Copy;
            else if (key->matches(QKeySequence::Cut)) command = EditCommand::Cut;
            // Accepting ShortcutOverride makes the key arrive as a KeyPress instead of firing a
            // window shortcut. The command runs only on the KeyPress, so Ctrl+V, which brings one
            // override and one press, pastes once.
            if (command) {
                event->accept();
                if (event->type() == QEvent::KeyPress) m_ctx.window.RunEditCommand(*command);
                return true;
            }
        }
        // Focus events are not consumed, so the field still takes the focus as usual.
        if (event->type() == QEvent::FocusIn && w.focusNumber) {
            Handle(w.focusNumber, w.focusName, [this] {
                m_ctx.tree.SetDropHighlightKey(m_ctx.tree.SelectedKey());
            });
        } else if (event->type() == QEvent::MouseButtonRelease && w.mouseUpNumber &&
                   static_cast<QMouseEvent*>(event)->button() == Qt::RightButton) {
            const QPoint global = static_cast<QMouseEvent*>(event)->globalPosition().toPoint();
            // The field is copied into the capture so the lambda holds no reference into
            // m_watches.
            QWidget* field = w.field;
            Handle(w.mouseUpNumber, w.mouseUpName, [this, field, global] { m_ctx.window.PopupFieldMenu(field, global); });
            return true;
        } else if (event->type() == QEvent::ContextMenu && w.mouseUpNumber) {
            return true;
        }
    }
    // Events not consumed above go on to the watched object.
    return QWidget::eventFilter(watched, event);
}

QPixmap EditorPanel::Picture(const QString& prefix, int id) const {
    // The path is the images folder, prefix, decimal id and ".bmp": prefix "p" and id 7 give
    // "p7.bmp" in that folder.
    const QString file = m_ctx.imagesPath + prefix + QString::number(id) + QStringLiteral(".bmp");
    return QFileInfo::exists(file) ? QPixmap(file) : QPixmap();
}

void EditorPanel::ShowPicture(QLabel* label, const QString& prefix, int id) const {
    const QPixmap picture = Picture(prefix, id);
    // The picture is scaled to two pixels inside the framed label, keeping its aspect ratio. A
    // missing file leaves the current pixmap in place.
    if (!picture.isNull()) label->setPixmap(picture.scaled(label->size() - QSize(2, 2), Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

QString EditorPanel::ToFieldText(const QString& text) {
    QString field = text;
    // CR LF is replaced first; otherwise its CR would become a second LF. For example, "a\r\nb\rc"
    // gives "a\nb\nc".
    field.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    field.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return field;
}

QString EditorPanel::FromFieldText(const QString& text) {
    QString stored = text;
    // Every LF becomes CR LF, so a bare CR from the document, such as "a\rb", comes back as
    // "a\r\nb".
    stored.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return stored;
}

QPixmap EditorPanel::BuiltInPicture(const QSize& size) {
    QPixmap pixmap(size);
    pixmap.fill(QColor(0xee, 0xf1, 0xf5));
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xb8, 0xc0, 0xcc));
    const qreal w = size.width(), h = size.height();
    // The head is a circle centred at 38% of the height with a radius of 18% of the width. The
    // body's rounded rectangle runs from 62% to 112% of the height, so its bottom is clipped into
    // shoulders.
    p.drawEllipse(QPointF(w / 2, h * 0.38), w * 0.18, w * 0.18);
    QPainterPath body;
    body.addRoundedRect(QRectF(w * 0.22, h * 0.62, w * 0.56, h * 0.5), w * 0.2, w * 0.2);
    p.drawPath(body);
    return pixmap;
}

// Looks the Character up in the session's document at each call.
const Agent* EditorPanel::FindAgent(int id) const { return m_ctx.session.Document().Agents.Find(id); }

int EditorPanel::FillCharacterList(QComboBox* list, int agentID) const {
    list->clear();
    int selected = -1;
    // Only with agentID 0 is the none entry added, as row 0, and selected.
    if (agentID == 0) {
        list->addItem(kNoneSelected, 0);
        selected = 0;
    }
    for (const Agent& character : m_ctx.session.Document().Agents) {
        list->addItem(character.txtName, character.objectID);
        if (agentID != 0 && character.objectID == agentID) selected = list->count() - 1;
    }
    // When a non-zero agentID matches no Character, selected stays -1, and the list shows no
    // current item.
    list->setCurrentIndex(selected);
    return selected;
}

void EditorPanel::DropNoneEntry(QComboBox* list) {
    // Row 0 goes only when it has data 0 and the none text, so a Character in row 0 stays.
    if (list->count() > 0 && list->itemData(0).toInt() == 0 && list->itemText(0) == kNoneSelected) list->removeItem(0);
}

QString EditorPanel::SelectedKey() const { return m_ctx.tree.SelectedKey(); }

int EditorPanel::SelectedId() const { return GetIDFromKey(SelectedKey()); }

void EditorPanel::GoToNode(const QString& key) { m_ctx.window.ShowNodeEditor(key); }

}  // namespace talvero
