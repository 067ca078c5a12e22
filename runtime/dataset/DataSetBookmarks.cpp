// Bookmarks are the recordset's own: shared by its clones and stable across Filter and Sort.

#include "runtime/dataset/DataSet.h"

#include "runtime/dataset/DataSetErrors.h"

namespace kv {

TBookmark TDataSet::GetBookmark() const
{
    if (!Active() || inserting_ || IsEmpty()) return {};
    return recordset_->Bookmark();
}

void TDataSet::GotoBookmark(const TBookmark& bookmark)
{
    checkActive();
    if (bookmark.isEmpty()) return;
    CheckBrowseMode();
    if (!BookmarkValid(bookmark)) DatabaseError(dataset_text::RecordNotFound, this);
    DoBeforeScroll();
    gotoBookmarkRaw(bookmark);
    DoAfterScroll();
}

void TDataSet::gotoBookmarkRaw(const TBookmark& bookmark)
{
    recordset_->setBookmark(bookmark);
    bof_ = eof_ = false;
    recordChanged();
    DataEvent(deDataSetChange);
}

bool TDataSet::BookmarkValid(const TBookmark& bookmark) const
{
    if (!Active() || bookmark.isEmpty()) return false;
    try {
        if (recordset_->StatusAt(bookmark) & adRecDeleted) return false;
        reader()->setBookmark(bookmark);   // refuses a row the view does not show
        return true;
    } catch (const Exception&) {
        return false;
    }
}

int TDataSet::CompareBookmarks(const TBookmark& a, const TBookmark& b) const
{
    if (a.isEmpty() || b.isEmpty()) return (a.isEmpty() ? 0 : 1) - (b.isEmpty() ? 0 : 1);
    switch (recordset_->CompareBookmarks(a, b)) {
    case adCompareLessThan: return -1;
    case adCompareGreaterThan: return 1;
    default: return 0;
    }
}

// The reader follows the recordset's filter and sort, so its positions are the dataset's RecNo.
const RecordsetRef& TDataSet::reader() const
{
    if (!reader_) reader_ = recordset_->Clone();
    if (!(reader_->Filter() == recordset_->Filter())) reader_->setFilter(recordset_->Filter());
    if (reader_->Sort() != recordset_->Sort()) reader_->setSort(recordset_->Sort());
    return reader_;
}

TBookmark TDataSet::bookmarkAtRecNo(int recNo) const
{
    const RecordsetRef& rows = reader();
    rows->setAbsolutePosition(recNo);
    return rows->Bookmark();
}

} // namespace kv
