#include "uikit/ShortcutItemStream.h"

#include "uikit/ShortcutItems.h"
#include "uikit/VclValueStream.h"

#include "runtime/core/Exceptions.h"
#include "runtime/text/Text.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <vector>

namespace kv::uikit {

namespace {

constexpr std::string_view currentVersion = "1.7";

// The smallest encodings of the values of one item: a string tag and its one-byte length, an
// integer tag and one byte, a Boolean tag alone.
constexpr std::size_t smallestString = 2;
constexpr std::size_t smallestInteger = 2;
constexpr std::size_t smallestBoolean = 1;

struct Fields {
    bool data;
    bool enabled;
};

Fields fieldsOf(std::string_view version)
{
    if (version == currentVersion) return {true, true};
    if (version == "1.13") return {true, false};
    return {false, false};
}

struct StoredItem {
    QString caption;
    std::int32_t imageIndex = 0;
    std::int32_t data = 0;
    bool enabled = true;
};

// Windows-1252 carries every byte, but not every character: a caption converts only when it comes
// back unchanged, so a character the code page lacks is refused instead of becoming '?'.
std::string captionBytes(const QString& caption, int index)
{
    const QByteArray utf8 = caption.toUtf8();
    std::string bytes = text::utf8ToCp1252(std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size())));
    const std::string back = text::cp1252ToUtf8(bytes);
    if (QString::fromUtf8(back.data(), static_cast<qsizetype>(back.size())) != caption)
        throw EWriteError("Stream write error: the caption of shortcut item " + std::to_string(index) +
                          " holds a character outside Windows-1252");
    return bytes;
}

QString captionText(std::string_view bytes)
{
    const std::string utf8 = text::cp1252ToUtf8(bytes);
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

std::vector<StoredItem> parse(std::string_view value)
{
    VclValueReader reader(value);
    reader.ReadListBegin();
    const Fields fields = fieldsOf(reader.ReadString());
    const std::size_t countAt = reader.position();
    const std::int32_t count = reader.ReadInteger();
    const std::size_t smallestItem = smallestString + smallestInteger + (fields.data ? smallestInteger : 0) +
                                     (fields.enabled ? smallestBoolean : 0);
    // Checked before anything is allocated: each item takes at least its smallest encoding, and the
    // end of the list one byte more.
    const std::size_t room = reader.remaining() == 0 ? 0 : reader.remaining() - 1;
    if (count < 0 || static_cast<std::size_t>(count) > room / smallestItem)
        throw EReadError("Invalid stream value at byte " + std::to_string(countAt) + ": " + std::to_string(count) +
                         " shortcut items cannot fit in the " + std::to_string(reader.remaining()) + " bytes left");
    std::vector<StoredItem> stored(static_cast<std::size_t>(count));
    for (StoredItem& item : stored) {
        item.caption = captionText(reader.ReadString());
        item.imageIndex = reader.ReadInteger();
        if (fields.data) item.data = reader.ReadInteger();
        if (fields.enabled) item.enabled = reader.ReadBoolean();
    }
    reader.ReadListEnd();
    if (!reader.atEnd())
        throw EReadError("Invalid stream value at byte " + std::to_string(reader.position()) +
                         ": data after the end of the shortcut items");
    return stored;
}

// Keeps BeginUpdate and EndUpdate paired even when an item cannot be added.
class UpdateScope {
public:
    explicit UpdateScope(TShortcutItems& items) : items_(items) { items_.BeginUpdate(); }
    UpdateScope(const UpdateScope&) = delete;
    UpdateScope& operator=(const UpdateScope&) = delete;
    ~UpdateScope() { items_.EndUpdate(); }

private:
    TShortcutItems& items_;
};

} // namespace

bool ItemsStored(const TShortcutItems& items)
{
    return items.GetCount() > 0;
}

std::string WriteItems(const TShortcutItems& items)
{
    VclValueWriter writer;
    writer.WriteListBegin();
    writer.WriteString(currentVersion);
    writer.WriteInteger(items.GetCount());
    for (int i = 0; i < items.GetCount(); ++i) {
        const TShortcutItem& item = *items.GetItem(i);
        writer.WriteString(captionBytes(item.Caption(), i));
        writer.WriteInteger(item.ImageIndex());
        writer.WriteInteger(item.Data);
        writer.WriteBoolean(item.Enabled);
    }
    writer.WriteListEnd();
    return writer.take();
}

void ReadItems(TShortcutItems& items, std::string_view value)
{
    // Parsed whole first, so a malformed value throws before the collection is touched.
    const std::vector<StoredItem> stored = parse(value);
    UpdateScope update(items);
    items.Clear();
    for (const StoredItem& s : stored) {
        TShortcutItem* item = items.Add();
        item->setCaption(s.caption);
        item->setImageIndex(s.imageIndex);
        item->Data = s.data;
        item->Enabled = s.enabled;
    }
}

} // namespace kv::uikit
