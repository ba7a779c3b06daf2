// Reads JSON text straight into records: a SAX handler follows the parser's events with a
// stack of frames (the record or list being filled, or a value being skipped), so no JSON
// document is built on the way.
#include <exception>
#include <new>
#include <nlohmann/json.hpp>

#include "platform/Utf8.h"
#include "service/JsonFields.h"

namespace json_codec {
namespace {

using Kind = Scalar::Kind;

const char* KindName(Kind kind) {
    switch (kind) {
        case Kind::Null:
            return "null";
        case Kind::Bool:
            return "a boolean";
        case Kind::Int:
        case Kind::UInt:
        case Kind::Float:
            return "a number";
        case Kind::String:
            return "a string";
    }
    return "a value";
}

struct Frame {
    enum class Type { Record, List, Skip };
    Type type = Type::Record;
    RecordTarget record;
    ListTarget list;
    // Record: the member whose value comes next (kept while a nested value is read), or
    // skipNext for a member the record does not take.
    const RecordTable::Member* pending = nullptr;
    bool skipNext = false;
    std::uint64_t exact = 0;  // members already given by an exactly matching name
    std::size_t hint = 0;     // the member expected next
    // List: index of the current element and number of elements begun.
    std::size_t index = 0;
    std::size_t count = 0;
    // Skip: nesting depth inside the skipped value.
    int depth = 0;
};

class SaxReader {
  public:
    using Json = nlohmann::json;

    SaxReader(const Root& root, std::string& error, std::vector<std::string>* notes)
        : root_(root), error_(error), notes_(notes) {
        stack_.reserve(8);
    }

    // Elements of lists that were skipped (null or not an object), noted or not.
    std::size_t skipped() const { return skipped_; }

    bool null() { return OnScalar(Scalar{}); }
    bool boolean(bool value) {
        Scalar s;
        s.kind = Kind::Bool;
        s.boolean = value;
        return OnScalar(s);
    }
    bool number_integer(Json::number_integer_t value) {
        Scalar s;
        s.kind = Kind::Int;
        s.integer = value;
        return OnScalar(s);
    }
    bool number_unsigned(Json::number_unsigned_t value) {
        Scalar s;
        s.kind = Kind::UInt;
        s.unsignedInteger = value;
        return OnScalar(s);
    }
    bool number_float(Json::number_float_t value, const Json::string_t&) {
        Scalar s;
        s.kind = Kind::Float;
        s.number = value;
        return OnScalar(s);
    }
    bool string(Json::string_t& value) {
        Scalar s;
        s.kind = Kind::String;
        s.text = &value;
        return OnScalar(s);
    }
    bool binary(Json::binary_t&) { return Fail("binary data where JSON text belongs"); }

    bool start_object(std::size_t) {
        if (!Deeper()) return false;
        if (stack_.empty()) {
            if (root_.isList) return FailAt("expected an array, got an object");
            return Push(Frame{Frame::Type::Record, root_.record, {}});
        }
        Frame& top = stack_.back();
        switch (top.type) {
            case Frame::Type::Skip:
                ++top.depth;
                return true;
            case Frame::Type::List: {
                if (!NextElement(top) || !CountRecord()) return false;
                void* element = top.list.append(top.list.list);
                return Push(Frame{Frame::Type::Record, {element, top.list.element}, {}});
            }
            case Frame::Type::Record: {
                if (TakeSkip(top)) return true;
                RecordTarget target;
                if (!top.pending->codec->Object(top.record.record, target))
                    return Mismatch(top.pending->codec->Expected(), "an object");
                if (!CountRecord()) return false;
                return Push(Frame{Frame::Type::Record, target, {}});
            }
        }
        return false;
    }

    bool start_array(std::size_t) {
        if (!Deeper()) return false;
        if (stack_.empty()) {
            if (!root_.isList) return FailAt("expected an object, got an array");
            Frame frame;
            frame.type = Frame::Type::List;
            frame.list = root_.list;
            return Push(frame);
        }
        Frame& top = stack_.back();
        switch (top.type) {
            case Frame::Type::Skip:
                ++top.depth;
                return true;
            case Frame::Type::List: {
                if (!NextElement(top)) return false;
                SkipElement("an array");
                Frame skip;
                skip.type = Frame::Type::Skip;
                skip.depth = 1;
                return Push(skip);
            }
            case Frame::Type::Record: {
                if (TakeSkip(top)) return true;
                Frame frame;
                frame.type = Frame::Type::List;
                if (!top.pending->codec->Array(top.record.record, frame.list))
                    return Mismatch(top.pending->codec->Expected(), "an array");
                return Push(frame);
            }
        }
        return false;
    }

    bool end_object() {
        --depth_;
        return Pop();
    }
    bool end_array() {
        --depth_;
        return Pop();
    }

    bool key(Json::string_t& name) {
        Frame& top = stack_.back();
        if (top.type == Frame::Type::Skip) return true;
        const RecordTable& table = *top.record.table;
        int index = table.FindExact(name, top.hint);
        if (index >= 0) {
            top.exact |= std::uint64_t{1} << index;
            top.hint = static_cast<std::size_t>(index) + 1;
        } else {
            index = table.FindFolded(name);
            // A member already given under its exact name keeps that value.
            if (index >= 0 && (top.exact >> index & 1)) index = -1;
        }
        if (index < 0) {
            top.pending = nullptr;
            top.skipNext = true;
        } else {
            top.pending = &table.members()[static_cast<std::size_t>(index)];
            top.skipNext = false;
        }
        return true;
    }

    bool parse_error(std::size_t position, const std::string&,
                     const nlohmann::detail::exception& e) {
        // The parser's message without its "last read" excerpt: answers may carry tokens.
        std::string what = e.what();
        if (const auto cut = what.find("; last read"); cut != std::string::npos) what.resize(cut);
        if (what.size() > 1 && what[0] == '[')
            if (const auto close = what.find("] "); close != std::string::npos)
                what.erase(0, close + 2);
        error_ = "not valid JSON (byte " + std::to_string(position) + "): " + what;
        return false;
    }

  private:
    // Every object and array, skipped ones included, is one level deeper.
    bool Deeper() {
        if (++depth_ <= static_cast<int>(ReadLimits::kMaxDepth)) return true;
        return Fail("nested deeper than " + std::to_string(ReadLimits::kMaxDepth) + " levels");
    }
    // Begins the next element of the list `top`.
    bool NextElement(Frame& top) {
        top.index = top.count++;
        if (top.count <= ReadLimits::kMaxListElements) return true;
        return FailAt("more than " + std::to_string(ReadLimits::kMaxListElements) +
                      " elements in one list");
    }
    // One more record (a list element or a nested object) for the answer.
    bool CountRecord() {
        if (++records_ <= ReadLimits::kMaxRecords) return true;
        return FailAt("more than " + std::to_string(ReadLimits::kMaxRecords) +
                      " records in one answer");
    }
    // The current element of the list on top is `got` instead of an object: left out.
    void SkipElement(const char* got) {
        ++skipped_;
        if (notes_ && notes_->size() < ReadLimits::kMaxNotes)
            notes_->push_back(Path() + ": " + got + " where a record belongs; element skipped");
    }

    bool Push(const Frame& frame) {
        stack_.push_back(frame);
        return true;
    }

    // A value of a member that the record does not take: skipped whole.
    bool TakeSkip(Frame& top) {
        if (!top.skipNext) return false;
        top.skipNext = false;
        Frame skip;
        skip.type = Frame::Type::Skip;
        skip.depth = 1;
        stack_.push_back(skip);
        return true;
    }

    bool Pop() {
        Frame& top = stack_.back();
        if (top.type == Frame::Type::Skip && --top.depth > 0) return true;
        stack_.pop_back();
        if (!stack_.empty() && stack_.back().type == Frame::Type::Record)
            stack_.back().pending = nullptr;
        return true;
    }

    bool OnScalar(const Scalar& value) {
        if (stack_.empty())
            return FailAt(std::string(root_.isList ? "expected an array" : "expected an object") +
                          ", got " + KindName(value.kind));
        Frame& top = stack_.back();
        switch (top.type) {
            case Frame::Type::Skip:
                return true;
            case Frame::Type::List:
                // One bad element does not cost the whole list: it is left out and noted.
                if (!NextElement(top)) return false;
                SkipElement(KindName(value.kind));
                return true;
            case Frame::Type::Record:
                if (top.skipNext) {
                    top.skipNext = false;
                    return true;
                }
                if (!top.pending->codec->Scalar(top.record.record, value))
                    return Mismatch(top.pending->codec->Expected(), KindName(value.kind));
                top.pending = nullptr;
                return true;
        }
        return false;
    }

    // Where the reader is: "data[3].Price"; "the answer" at the top.
    std::string Path() const {
        std::string path;
        for (const Frame& frame : stack_) {
            if (frame.type == Frame::Type::List) {
                path += '[' + std::to_string(frame.index) + ']';
            } else if (frame.type == Frame::Type::Record && frame.pending) {
                if (!path.empty()) path += '.';
                path += frame.pending->name;
            }
        }
        return path.empty() ? "the answer" : path;
    }

    bool Mismatch(const char* expected, const char* got) {
        return FailAt(std::string("expected ") + expected + ", got " + got);
    }
    bool FailAt(const std::string& what) { return Fail(Path() + ": " + what); }
    bool Fail(const std::string& what) {
        error_ = "unreadable answer: " + what;
        return false;
    }

    const Root& root_;
    std::string& error_;
    std::vector<std::string>* notes_;
    std::vector<Frame> stack_;
    int depth_ = 0;
    std::size_t records_ = 0;
    std::size_t skipped_ = 0;
};

}  // namespace

bool ReadRoot(std::string_view json, const Root& root, std::string& error,
              std::vector<std::string>* notes) {
    std::string repaired;
    if (!platform::utf8::IsValid(json)) {
        repaired = platform::utf8::Repair(json);
        json = repaired;
    }
    SaxReader reader(root, error, notes);
    try {
        const bool ok = nlohmann::json::sax_parse(json.data(), json.data() + json.size(), &reader);
        if (!ok && error.empty()) error = "not valid JSON";
        if (ok && notes && reader.skipped() > notes->size())
            notes->push_back("… " + std::to_string(reader.skipped() - notes->size()) +
                             " more elements skipped");
        return ok;
    } catch (const std::bad_alloc&) {
        error = "answer too large to read";
        return false;
    } catch (const std::exception&) {
        error = "not valid JSON";
        return false;
    }
}

}  // namespace json_codec
