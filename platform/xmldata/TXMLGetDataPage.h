#pragma once
// A GetData request for paged reads: the same document and behaviour as TXMLGetData, a type of its
// own so that the paged operations say which request they read.

#include "platform/xmldata/TXMLGetData.h"

namespace kv {

class TXMLGetDataPage : public TXMLGetData {
public:
    using TXMLGetData::TXMLGetData;
};

} // namespace kv
