#pragma once
// The walk over the tokens of a data-shaping command that collects what TFixAdoShape changes:
// an EXISTS restriction in front of the end of every child select, the RELATE column references
// cut to bare names, and per child the texts that later fill its placeholders. Private to this
// folder.
//
// The walk is a loop over steps, not a recursion: nesting costs a stack entry, not a C++ frame,
// and is capped (MaxNesting) together with the bytes the walk may produce (MaxProducedBytes).
// Reading past the end of the tokens, a TOP without a number, a RELATE with no open child and a
// cap exceeded all throw EParserError.

#include "platform/sql/TToken.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace kv::sql {

// One SHAPE level being read: the TOP n of its select and its text from FROM on.
struct TItemPila {
    int Top = 0;
    std::string Text;
};

// One child command, numbered in the order the children appear in the whole text.
struct TTagNumeroReemplazo {
    int Number = 0;
    bool Closed = false;
    std::string ChildColumns;    // fills <<%nCP%>>
    std::string ParentColumns;   // fills <<%nP%>>
    std::string Alias;           // qualifies the child's bare columns
    std::string Condition;       // fills <<%nR%>>
    bool NoWhere = true;
};

// Insert: Text goes in front of the token with a blank on each side. Replace: the token's text
// becomes Text (an empty Text deletes the token).
struct TItemReemplazo {
    std::size_t Index = 0;
    std::string Text;
    bool Insert = false;
};

class ShapeWalk {
public:
    static constexpr std::size_t MaxNesting = 64;
    static constexpr std::size_t MaxProducedBytes = 64u << 20;

    explicit ShapeWalk(const std::vector<TToken>& tokens) : tokens_(tokens) {}

    // Walks the command whose SHAPE keyword is the token at `shapeIndex`.
    void Run(std::size_t shapeIndex);

    const std::vector<TItemReemplazo>& Replacements() const { return replacements_; }
    const std::vector<TTagNumeroReemplazo>& Tags() const { return tags_; }

private:
    enum class Step {
        Shape, SelectList, SelectTail, AfterSelect, Child, ChildCommand,
        ParentColumn, ChildColumn, AfterRelate, AfterCompute, Done,
    };

    Step Shape();
    Step SelectList();
    Step SelectTail();
    Step AfterSelect();
    Step Child();
    Step ChildCommand();
    Step ParentColumn();
    Step ChildColumn();
    Step AfterRelate();
    Step AfterCompute();

    const TToken& At(std::size_t index) const;
    const TToken& Cur() const { return At(pos_); }
    void SkipWhitespace();
    void TrackDepth(const TToken& token);
    void ReadAlias(TTagNumeroReemplazo& tag, std::size_t afterFrom) const;
    std::string SubSelect(const TTagNumeroReemplazo& tag, const TItemPila& entry);
    void AddInsert(std::size_t index, std::string text);
    void AddDelete(std::size_t index);
    void Charge(std::size_t bytes);
    TItemPila& TopEntry();
    void PopEntry();
    TTagNumeroReemplazo& LastTag();
    TTagNumeroReemplazo& OpenTag();

    const std::vector<TToken>& tokens_;
    std::size_t pos_ = 0;
    int depth_ = 0;
    std::size_t produced_ = 0;
    std::vector<TItemPila> stack_;
    std::vector<TTagNumeroReemplazo> tags_;
    std::vector<TItemReemplazo> replacements_;
};

} // namespace kv::sql
