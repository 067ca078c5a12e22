// Moving the current record. The recordset's cursor always stands on the dataset's current record
// (or at BOF and EOF at once when there is none); the Bof and Eof flags are the dataset's own.

#include "runtime/dataset/DataSet.h"

#include <algorithm>

namespace kv {

void TDataSet::First()
{
    checkActive();
    CheckBrowseMode();
    DoBeforeScroll();
    recordset_->MoveFirst();
    bof_ = true;
    eof_ = recordset_->Eof();
    recordChanged();
    DataEvent(deDataSetChange);
    DoAfterScroll();
}

void TDataSet::Last()
{
    checkActive();
    CheckBrowseMode();
    DoBeforeScroll();
    recordset_->MoveLast();
    eof_ = true;
    bof_ = recordset_->Bof();
    recordChanged();
    DataEvent(deDataSetChange);
    DoAfterScroll();
}

int TDataSet::MoveBy(int distance)
{
    checkActive();
    CheckBrowseMode();
    DoBeforeScroll();
    if (distance == 0 || (distance > 0 && eof_) || (distance < 0 && bof_)) return 0;
    const int before = RecNo();
    bof_ = eof_ = false;
    recordset_->Move(distance);
    if (recordset_->Eof()) {
        recordset_->MoveLast();
        eof_ = true;
    } else if (recordset_->Bof()) {
        recordset_->MoveFirst();
        bof_ = true;
    }
    const int moved = RecNo() - before;
    recordChanged();
    DataEvent(deDataSetScroll, &moved);
    DoAfterScroll();
    return moved;
}

bool TDataSet::IsEmpty() const { return Active() && bof_ && eof_ && state_ != dsInsert; }

int TDataSet::RecNo() const
{
    if (!Active() || inserting_) return 0;
    return std::max(0, static_cast<int>(recordset_->AbsolutePosition()));
}

void TDataSet::setRecNo(int recNo)
{
    checkActive();
    recNo = std::clamp(recNo, 1, std::max(1, RecordCount()));
    if (recNo != RecNo()) MoveBy(recNo - RecNo());
}

int TDataSet::RecordCount() const
{
    checkActive();
    return recordset_->RecordCount();
}

} // namespace kv
