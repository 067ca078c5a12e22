/*
 * Shows one module's menu as a tree and answers the platform adapter's IMenuTree calls on it.
 * LoadFromLines turns parsed menu lines into QTreeWidgetItems and, in step, into ViewNodes kept in
 * nodes_ in line order. Each item stores its node's index under NodeIndexRole, so NodeOf maps an
 * item back to its node and ItemOf maps a node to its item. Lookup by process number or folder
 * path, selection and branch pictures all rely on that pairing, while the mouse and key handlers
 * only emit runRequested or helpRequested. The factory at the end wraps each view in a holder that
 * can outlive the widget.
 */
#include "launcher/ui/TMenuTreeView.h"

#include "launcher/ui/MenuImages.h"
#include "launcher/ui/MenuSearch.h"
#include "runtime/core/Exceptions.h"
#include "uikit/ImageList.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>

#include <string>

namespace kv::launcher {

namespace {

// Item data role holding the node's position in nodes_. It is set in LoadFromLines and read back
// by NodeOf.
constexpr int NodeIndexRole = Qt::UserRole + 1;

// Renders one picture of the list onto a transparent pixmap of the list's size. The painter is
// ended before the pixmap goes into the icon, so the drawing is complete.
QIcon pictureOf(const uikit::TImageList& images, int index)
{
    QPixmap picture(images.Width(), images.Height());
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    images.Draw(painter, 0, 0, index);
    painter.end();
    return QIcon(picture);
}

} // namespace

// The node behind one tree item: the menu line's text and depth, its parent node, the widget item
// that shows it, and the record the adapter attaches with SetData.
class TMenuTreeView::ViewNode : public IMenuNode {
public:
    // text_ is declared before folded_, so it is already set when FoldSearchText reads it in the
    // initializer list. The parameter itself has been moved from by then.
    ViewNode(std::string text, int level, ViewNode* parent, QTreeWidgetItem* item)
        : text_(std::move(text)), folded_(FoldSearchText(text_)), level_(level), parent_(parent), item_(item)
    {
    }

    std::string Text() const override { return text_; }
    int Level() const override { return level_; }
    IMenuNode* Parent() const override { return parent_; }
    TMenuItemData* Data() const override { return data_.get(); }
    void SetData(std::unique_ptr<TMenuItemData> data) override { data_ = std::move(data); }
    // Moves the record out, so Data answers null afterwards until SetData is called again.
    std::unique_ptr<TMenuItemData> TakeData() override { return std::move(data_); }

    QTreeWidgetItem* item() const noexcept { return item_; }
    const std::string& folded() const noexcept { return folded_; }
    // ApplyBranchImages sets this for the first levels only; deeper nodes keep NoFolderImage.
    int branchImage = NoFolderImage;

private:
    std::string text_;
    std::string folded_;   // searched on every key pause: folded once, here
    int level_;
    // Points at another node owned by the same nodes_, and all of them are dropped together by
    // Clear.
    ViewNode* parent_;
    QTreeWidgetItem* item_;   // owned by the widget
    std::unique_ptr<TMenuItemData> data_;
};

TMenuTreeView::TMenuTreeView(std::int32_t moduleNumber, QWidget* parent)
    : QTreeWidget(parent), moduleNumber_(moduleNumber)
{
    setHeaderHidden(true);
    setColumnCount(1);
    setIndentation(Indent);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setFrameShape(QFrame::NoFrame);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setMouseTracking(true);
}

TMenuTreeView::~TMenuTreeView() = default;

void TMenuTreeView::BeginUpdate()
{
    // Nested calls only count. The first one stops painting and the matching last EndUpdate
    // restarts it. For example, Begin, Begin, End leaves updates off, and a second End turns them
    // on.
    if (updateCount_++ == 0) setUpdatesEnabled(false);
}

void TMenuTreeView::EndUpdate()
{
    // An EndUpdate without a matching BeginUpdate leaves the count at zero instead of taking it
    // below.
    if (updateCount_ > 0 && --updateCount_ == 0) setUpdatesEnabled(true);
}

void TMenuTreeView::Clear()
{
    // The widget's items go first, then nodes_ drops the ViewNodes whose item pointers referred to
    // them, so no node is left pointing at a deleted item.
    QTreeWidget::clear();
    nodes_.clear();
}

void TMenuTreeView::LoadFromLines(std::string_view text)
{
    // Painting stays off for the whole rebuild. The tree is emptied first, so node indexes start
    // again at zero.
    BeginUpdate();
    Clear();
    // The latest node of each depth: a line's parent is the latest node one level up.
    std::vector<ViewNode*> latest;
    for (auto& line : ParseMenuLines(text)) {
        // For lines A, B, C, D at depths 0, 1, 1, 0, both B and C take latest[0], which is A, and
        // D takes no parent.
        ViewNode* parent = line.depth > 0 ? latest[static_cast<std::size_t>(line.depth) - 1] : nullptr;
        auto* item = new QTreeWidgetItem(QStringList{QString::fromStdString(line.text)});
        // The index is read before push_back, so it is the position the new node is about to take.
        item->setData(0, NodeIndexRole, static_cast<qulonglong>(nodes_.size()));
        if (parent)
            parent->item()->addChild(item);
        else
            addTopLevelItem(item);
        nodes_.push_back(std::make_unique<ViewNode>(std::move(line.text), line.depth, parent, item));
        // Resizing drops every deeper entry. After C at depth 1 the list is [A, C], and after D at
        // depth 0 it is [D], so a later depth-1 line hangs under D, not under C.
        latest.resize(static_cast<std::size_t>(line.depth) + 1);
        latest.back() = nodes_.back().get();
    }
    EndUpdate();
}

IMenuNode& TMenuTreeView::Node(std::size_t index)
{
    // An index past the end raises EListError naming it, rather than reading outside the vector.
    if (index >= nodes_.size()) throw EListError("List index out of bounds (" + std::to_string(index) + ")");
    return *nodes_[index];
}

std::string_view TMenuTreeView::FoldedText(std::size_t index) const
{
    if (index >= nodes_.size()) throw EListError("List index out of bounds (" + std::to_string(index) + ")");
    return nodes_[index]->folded();
}

IMenuNode* TMenuTreeView::NodeOf(const QTreeWidgetItem* item) const
{
    if (!item) return nullptr;
    bool ok = false;
    // Items not made by LoadFromLines carry no index, so toULongLong fails and the answer is null.
    // An index past nodes_ also gives null.
    const qulonglong index = item->data(0, NodeIndexRole).toULongLong(&ok);
    return ok && index < nodes_.size() ? nodes_[index].get() : nullptr;
}

QTreeWidgetItem* TMenuTreeView::ItemOf(const IMenuNode& node) const
{
    // Only ViewNodes of this view may be passed, because the cast does not check the node's real
    // type.
    return static_cast<const ViewNode&>(node).item();
}

IMenuNode* TMenuTreeView::FindByProcessNumber(std::int32_t processNumber) const
{
    // Line order is tree order: every parent comes before its children.
    for (const auto& node : nodes_) {
        // Nodes without a record, or whose record has an empty process number, are skipped before
        // ProcessNumberOf is asked.
        const TMenuItemData* data = node->Data();
        if (data && !data->ProcessNumber.empty() && ProcessNumberOf(data->ProcessNumber) == processNumber)
            return node.get();
    }
    return nullptr;
}

std::vector<std::string> TMenuTreeView::SplitPath(std::string_view path)
{
    // The path splits at each bar outside quotes. a|b|c gives a, b and c. "x|y"|z gives x|y and z.
    // "a""b" gives a"b. a|| gives a and two empty parts, and an empty path gives one empty part.
    std::vector<std::string> parts;
    std::size_t at = 0;
    while (at <= path.size()) {
        std::string part;
        if (at < path.size() && path[at] == '"') {
            // A quoted part runs to its closing quote; a doubled quote stands for one. A path cut
            // short inside a quote keeps what it has.
            ++at;
            while (at < path.size()) {
                if (path[at] == '"') {
                    if (at + 1 < path.size() && path[at + 1] == '"') {
                        part += '"';
                        at += 2;
                        continue;
                    }
                    ++at;
                    break;
                }
                part += path[at++];
            }
        }
        // Text after a closing quote, up to the next bar, is appended to the quoted part, so
        // "x"y|z gives xy and z.
        const std::size_t bar = path.find('|', at);
        part.append(path.substr(at, bar == std::string_view::npos ? std::string_view::npos : bar - at));
        parts.push_back(std::move(part));
        if (bar == std::string_view::npos) break;
        at = bar + 1;
    }
    return parts;
}

IMenuNode* TMenuTreeView::FindByPath(std::string_view path) const
{
    // An empty path or an empty tree answers null before SplitPath runs.
    if (path.empty() || topLevelItemCount() == 0) return nullptr;
    IMenuNode* found = nullptr;
    // The siblings of the current level: the roots first, then the children of the last match.
    auto siblingCount = [&](QTreeWidgetItem* parent) { return parent ? parent->childCount() : topLevelItemCount(); };
    auto sibling = [&](QTreeWidgetItem* parent, int i) { return parent ? parent->child(i) : topLevelItem(i); };
    QTreeWidgetItem* parent = nullptr;
    for (const std::string& part : SplitPath(path)) {
        QTreeWidgetItem* match = nullptr;
        // Text must match exactly, and the first sibling with that text wins, even when a later
        // one would match the rest of the path.
        for (int i = 0; i < siblingCount(parent) && !match; ++i)
            if (NodeOf(sibling(parent, i))->Text() == part) match = sibling(parent, i);
        // A part that matches nothing ends the walk. For A|B|Q with no Q under B, the node of B is
        // answered.
        if (!match) break;
        found = NodeOf(match);
        parent = match;
    }
    return found;
}

IMenuNode* TMenuTreeView::SelectedNode() const
{
    return NodeOf(currentItem());
}

void TMenuTreeView::SelectNode(IMenuNode* node, bool expand)
{
    if (!node) return;
    QTreeWidgetItem* item = ItemOf(*node);
    setCurrentItem(item);
    if (expand) item->setExpanded(true);
    scrollToItem(item);
}

const IMenuNode& TMenuTreeView::RootOf(const IMenuNode& node)
{
    const IMenuNode* root = &node;
    while (root->Parent()) root = root->Parent();
    return *root;
}

int TMenuTreeView::BranchImageOf(const IMenuNode& node) const
{
    return static_cast<const ViewNode&>(node).branchImage;
}

void TMenuTreeView::ApplyBranchImages(const uikit::TImageList& images, int branchImageBase)
{
    setIconSize(QSize(images.Width(), images.Height()));
    // Modules with second-level folder pictures allow levels 0 and 1; all others allow level 0
    // only.
    const int deepest = HasSecondLevelFolderImages(moduleNumber_) ? 1 : 0;
    for (const auto& node : nodes_) {
        if (node->Level() > deepest) continue;
        node->branchImage = FolderImageIndex(node->Text(), moduleNumber_);
        // For example, base 20 and branch index 3 use picture 23. An index at or past the list's
        // count leaves the item without a new icon.
        const int picture = branchImageBase + node->branchImage;
        if (node->branchImage != NoFolderImage && picture < images.Count())
            node->item()->setIcon(0, pictureOf(images, picture));
    }
}

bool TMenuTreeView::HitsItemLabel(QPoint viewportPoint) const
{
    const QModelIndex index = indexAt(viewportPoint);
    if (!index.isValid()) return false;
    const QRect cell = visualRect(index);
    const QTreeWidgetItem* item = itemFromIndex(index);
    // The style's margins around the picture and the text: a few pixels of slack either side.
    constexpr int margin = 6;
    // The label ends after the margin and the text width, plus the picture width and a second
    // margin when the item has an icon. With the cell at 19, text 50 px wide and 16 px pictures,
    // the label ends at 97.
    int right = cell.left() + margin + fontMetrics().horizontalAdvance(item->text(0));
    if (!item->icon(0).isNull()) right += iconSize().width() + margin;
    // Points left of the cell, in the indentation and branch arrow, miss, as do points right of
    // the label.
    return viewportPoint.x() >= cell.left() && viewportPoint.x() <= right;
}

void TMenuTreeView::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The hit is tested before the base handler runs, because the base may expand or collapse the
    // item, so the test sees the rows as they were at the click.
    const bool onLabel = event->button() == Qt::LeftButton && HitsItemLabel(event->position().toPoint());
    QTreeWidget::mouseDoubleClickEvent(event);
    if (onLabel) emit runRequested();
}

void TMenuTreeView::SetHotTrack(bool on)
{
    // Tracking and the viewport's hover attribute follow the flag, so the item under the mouse
    // lights up only while it is on.
    hotTrack_ = on;
    setMouseTracking(on);
    viewport()->setAttribute(Qt::WA_Hover, on);
}

void TMenuTreeView::mouseReleaseEvent(QMouseEvent* event)
{
    // Without hot tracking a release never runs anything. With it, only a left release on a label
    // does, and the hit is tested before the base handler moves the selection.
    const bool run = hotTrack_ && event->button() == Qt::LeftButton && HitsItemLabel(event->position().toPoint());
    QTreeWidget::mouseReleaseEvent(event);
    if (run) emit runRequested();
}

void TMenuTreeView::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_F4:
        // Any modifier other than the keypad's sends the key to the base handler, so Shift+Enter
        // does not run while the keypad's Enter still does.
        if (event->modifiers() & ~Qt::KeypadModifier) break;
        event->accept();
        emit runRequested();
        return;
    case Qt::Key_F1:
        // F1 asks for help whatever modifiers are held.
        event->accept();
        emit helpRequested();
        return;
    default:
        break;
    }
    QTreeWidget::keyPressEvent(event);
}

namespace {

// The module's handle on its view: the window's panel may have deleted the view already (Qt owns
// it by parent), so every call checks that it still exists.
class MenuTreeHolder : public IMenuTree {
public:
    explicit MenuTreeHolder(TMenuTreeView* view) : view_(view) {}
    // The QPointer is null once Qt has deleted the view with its parent. Then this deletes null,
    // which does nothing.
    ~MenuTreeHolder() override { delete view_.data(); }

    void BeginUpdate() override { view().BeginUpdate(); }
    void EndUpdate() override { view().EndUpdate(); }
    void LoadFromLines(std::string_view text) override { view().LoadFromLines(text); }
    void Clear() override { view().Clear(); }
    // Count answers 0 for a deleted view; every other call throws through view().
    std::size_t Count() const override { return view_ ? view_->Count() : 0; }
    IMenuNode& Node(std::size_t index) override { return view().Node(index); }

    TMenuTreeView* viewOrNull() const { return view_.data(); }

private:
    TMenuTreeView& view() const
    {
        // A call after the view is gone raises Exception instead of touching the deleted widget.
        if (!view_) throw Exception("El árbol del menú ya no existe");
        return *view_;
    }
    QPointer<TMenuTreeView> view_;
};

} // namespace

MenuTreeFactory MakeMenuTreeFactory(QWidget* panel, std::function<void(TMenuTreeView&)> connectView)
{
    // Held as a QPointer, so a panel deleted before a module's tree is built gives the view no
    // parent rather than a dangling one.
    QPointer<QWidget> owner(panel);
    return [owner, connectView = std::move(connectView)](const TModuleObject& module) -> std::unique_ptr<IMenuTree> {
        auto* view = new TMenuTreeView(module.Number, owner.data());
        view->setObjectName(QStringLiteral("menuTree%1").arg(module.Number));
        view->hide();
        // The window's font size; a font sized in pixels has no point size to pass on.
        if (owner && owner->window()->font().pointSizeF() > 0) {
            QFont font = view->font();
            font.setPointSizeF(owner->window()->font().pointSizeF());
            view->setFont(font);
        }
        // connectView may be empty, and then the view's signals stay unconnected.
        if (connectView) connectView(*view);
        // The module owns the holder, and the holder deletes the view on destruction if Qt has not
        // already done so.
        return std::make_unique<MenuTreeHolder>(view);
    };
}

TMenuTreeView* MenuTreeViewOf(const TModuleObject& module)
{
    // A tree the factory did not make fails the cast and answers null. So does a holder whose view
    // is gone.
    if (auto* holder = dynamic_cast<MenuTreeHolder*>(module.MenuTree.get())) return holder->viewOrNull();
    return nullptr;
}

} // namespace kv::launcher
