#pragma once
// The enumerations and small types the dataset framework shares: dataset states, field types and
// kinds, the data events a dataset sends its data sources, Locate options and bookmarks. Names and
// orders are those of the Delphi data access layer that the screens were written against.

#include "runtime/variant/Variant.h"

#include <cstdint>
#include <functional>

namespace kv {

class TDataSet;
class TField;

// The states a dataset passes through. The ones this framework enters itself:
//   dsInactive   closed;
//   dsBrowse     open, the current record is read straight from the recordset;
//   dsEdit       Edit was called: assignments go to the record buffer until Post or Cancel;
//   dsInsert     Insert or Append: a new record lives in the buffer until Post adds it;
//   dsCalcFields OnCalcFields is running (only calculated and lookup fields may be assigned);
//   dsOpening    between BeforeOpen and the end of the open (fields are being bound).
// dsSetKey, dsFilter, dsNewValue and dsInternalCalc are the other write states a descendant may set
// (field assignment accepts them); the remaining values are kept so that the numbering matches.
enum TDataSetState {
    dsInactive, dsBrowse, dsEdit, dsInsert, dsSetKey, dsCalcFields, dsFilter, dsNewValue,
    dsOldValue, dsCurValue, dsBlockRead, dsInternalCalc, dsOpening
};

enum TFieldType {
    ftUnknown, ftString, ftSmallint, ftInteger, ftWord, ftBoolean, ftFloat, ftCurrency, ftBCD,
    ftDate, ftTime, ftDateTime, ftBytes, ftVarBytes, ftAutoInc, ftBlob, ftMemo, ftGraphic, ftFmtMemo,
    ftParadoxOle, ftDBaseOle, ftTypedBinary, ftCursor, ftFixedChar, ftWideString, ftLargeint, ftADT,
    ftArray, ftReference, ftDataSet, ftOraBlob, ftOraClob, ftVariant, ftInterface, ftIDispatch,
    ftGuid, ftTimeStamp, ftFMTBcd
};

// Data fields read a recordset column; calculated fields are filled by OnCalcFields; lookup fields
// take a value from another dataset through their key fields.
enum TFieldKind { fkData, fkCalculated, fkLookup, fkInternalCalc, fkAggregate };

// What a dataset tells its data sources (and they their data links).
enum TDataEvent {
    deFieldChange, deRecordChange, deDataSetChange, deDataSetScroll, deLayoutChange,
    deUpdateRecord, deUpdateState, deCheckBrowseMode, dePropertyChange, deFieldListChange,
    deFocusControl, deParentScroll
};

enum TLocateOption : unsigned { loCaseInsensitive = 1, loPartialKey = 2 };
using TLocateOptions = unsigned;   // a set of TLocateOption bits

// A bookmark is the recordset's own (shared by its clones, stable across Filter and Sort); Empty
// means "no bookmark".
using TBookmark = Variant;

using TDataSetNotifyEvent = std::function<void(TDataSet&)>;
using TFieldNotifyEvent = std::function<void(TField&)>;

} // namespace kv
