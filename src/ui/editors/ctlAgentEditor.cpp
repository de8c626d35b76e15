#include "ui/editors/ctlAgentEditor.h"

#include "core/session/DocumentSession.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QSignalBlocker>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace talvero {

namespace {
const char* kModule = "Vx_ctlAgentEditor";
// Prefix of the picture files, which are named "character <id>.bmp".
const QString kCharacterPicture = QStringLiteral("character ");
const QSize kPictureSize(122, 152);
}  // namespace

// Built once on first call. The order is the order of the list entries, and each characterID is
// what a choice stores in the Character.
const std::array<CharacterPicture, 10>& ctlAgentEditor::CharacterPictures() {
    static const std::array<CharacterPicture, 10> pictures = {{
        {"male 1", 10036533},
        {"male 2", 16320942},
        {"male 3", 8032942},
        {"male 4", 8075578},
        {"male 5", 824681},
        {"female 1", 16325604},
        {"female 2", 7627452},
        {"female 3", 8034986},
        {"female 4", 8065971},
        {"female 5", 8076098},
    }};
    return pictures;
}

ctlAgentEditor::ctlAgentEditor(const PanelContext& context, QWidget* parent)
    : EditorPanel(context, parent, QStringLiteral("Character"), ModuleBase::ctlAgentEditor, kModule) {
    setObjectName(QStringLiteral("ctlAgentEditor"));
    Handle(100000, "UserControl_Initialize", [this] {
        txtName = AddLineField(QStringLiteral("Name:"), QStringLiteral("The Character Name"));
        txtName->setObjectName(QStringLiteral("txtName"));
        Body()->addSpacing(4);

        auto* caption = AddCaption(QStringLiteral("Image:"));
        auto* row = new QHBoxLayout;
        lstImage = new QListWidget(this);
        lstImage->setObjectName(QStringLiteral("lstImage"));
        caption->setBuddy(lstImage);
        row->addWidget(lstImage, 1, Qt::AlignTop);
        row->addSpacing(6);
        imgCharacter = AddPicture(row, kPictureSize);
        imgCharacter->setObjectName(QStringLiteral("imgCharacter"));
        row->setAlignment(imgCharacter, Qt::AlignTop);
        Body()->addLayout(row);
        Body()->addStretch(1);
        AddLogo(500000, "imgLogo_Click");

        WatchContextMenu(txtName, 300000, "txtName_MouseUp");

        // The panel is tied to the Character picked in the window's list when the panel is built.
        m_agent = m_ctx.session.Document().Agents.Find(m_ctx.window.SelectedCharacterID());
        if (!m_agent) {
            // No Character is selected: nothing to edit.
            txtName->setEnabled(false);
            lstImage->setEnabled(false);
            m_loading = false;
            return;
        }
        txtName->setText(m_agent->txtName);
        // Only a Character without a picture gets the none entry, at row 0 with data 0, and that
        // entry starts as the current one.
        if (m_agent->characterID == 0) {
            auto* none = new QListWidgetItem(kNoneSelected, lstImage);
            none->setData(Qt::UserRole, 0);
            lstImage->setCurrentItem(none);
        }
        for (const CharacterPicture& picture : CharacterPictures()) {
            auto* item = new QListWidgetItem(QLatin1String(picture.name), lstImage);
            item->setData(Qt::UserRole, picture.characterID);
            if (picture.characterID == m_agent->characterID) lstImage->setCurrentItem(item);
        }
        ShowCharacterPicture(m_agent->characterID);
        // Tall enough for every entry, and never shorter than the picture.
        const int rows = lstImage->sizeHintForRow(0) * lstImage->count() + 2 * lstImage->frameWidth() + 4;
        // Worked example: rows of 16 pixels, 11 entries and a 1-pixel frame give 176 + 2 + 4 =
        // 182, which is taller than 152. Rows of 13 pixels and 10 entries give 136, so 152 is used
        // instead.
        lstImage->setFixedHeight(std::max(rows, kPictureSize.height()));

        connect(txtName, &QLineEdit::textChanged, this, &ctlAgentEditor::txtName_Change);
        connect(lstImage, &QListWidget::currentRowChanged, this, [this](int) { lstImage_Click(); });
        // Installed on the viewport, which receives the list's mouse presses and releases.
        lstImage->viewport()->installEventFilter(this);
        m_loading = false;
    });
}

ctlAgentEditor::~ctlAgentEditor() = default;

void ctlAgentEditor::ShowCharacterPicture(int characterID) {
    // A Character without a picture (0) uses the no-picture identifier, e.g. "character
    // 999999.bmp". A null pixmap falls back to the built-in picture, sized to the label less a
    // 1-pixel border on each side.
    const int id = characterID == 0 ? kNoPictureID : characterID;
    const QPixmap picture = Picture(kCharacterPicture, id);
    // The label keeps the name of the file it was asked to show.
    imgCharacter->setProperty("pictureFile", kCharacterPicture + QString::number(id) + QStringLiteral(".bmp"));
    const QSize inner = imgCharacter->size() - QSize(2, 2);
    imgCharacter->setPixmap(picture.isNull() ? BuiltInPicture(inner)
                                             : picture.scaled(inner, Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

void ctlAgentEditor::txtName_Change() {
    if (m_loading || !m_agent) return;
    Handle(200000, "txtName_Change", [this] {
        m_ctx.session.RenameCharacter(*m_agent, txtName->text());
    });
}

void ctlAgentEditor::lstImage_Click() {
    if (m_loading || !m_agent) return;
    Handle(400000, "lstImage_Click", [this] {
        QListWidgetItem* chosen = lstImage->currentItem();
        if (!chosen) return;
        const int characterID = chosen->data(Qt::UserRole).toInt();
        // Re-choosing the current picture writes nothing, but the picture is still refreshed.
        if (characterID != m_agent->characterID) {
            Agent& agent = *m_agent;
            m_ctx.session.EditObject(EditHistory::kCharacterLetter, agent.objectID, QStringLiteral("Picture"),
                                     [&agent, characterID] { agent.characterID = characterID; });
        }
        ShowCharacterPicture(m_agent->characterID);
        // While the button is held the list still tracks the pointer: removing an
        // entry now would slide the next one under it. Remove it after the release.
        if (m_buttonHeld) m_dropNonePending = true;
        else DropNoneEntry();
    });
}

void ctlAgentEditor::DropNoneEntry() {
    m_dropNonePending = false;
    if (lstImage->count() == 0 || lstImage->item(0)->text() != kNoneSelected) return;
    // Removing the first entry moves the current row: that is no new choice.
    const QSignalBlocker quiet(lstImage);
    const bool choseNone = lstImage->currentRow() == 0;
    delete lstImage->takeItem(0);
    // If the none entry itself was current, no row is left current, rather than the picture that
    // slid up into row 0.
    if (choseNone) lstImage->setCurrentRow(-1);
}

bool ctlAgentEditor::eventFilter(QObject* watched, QEvent* event) {
    if (watched == lstImage->viewport()) {
        if (event->type() == QEvent::MouseButtonPress) m_buttonHeld = true;
        if (event->type() == QEvent::MouseButtonRelease) {
            m_buttonHeld = false;
            // After the list has finished with the release.
            if (m_dropNonePending) QTimer::singleShot(0, this, [this] { DropNoneEntry(); });
        }
    }
    // The event is always passed on, so the list still handles every press and release itself.
    return EditorPanel::eventFilter(watched, event);
}

}  // namespace talvero
