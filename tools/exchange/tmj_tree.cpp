#include "tools/exchange/tmj_tree.h"

#include <utility>

namespace {

using Json = nlohmann::json;

// A string value or a member's name as JSON, cut first so that a long one
// costs no more than its shown part.
std::string QuotedCut(const std::string& text, size_t limit) {
    return Json(CutText(text, limit)).dump();
}

// Compact JSON of a value from its events, as written, kept to about
// `limit` bytes: once that much is held, nothing more is formatted.
class StreamedShown {
public:
    void Open(char bracket) {
        Entry();
        Put(std::string(1, bracket));
        started_.push_back(false);
    }
    void Close(char bracket) {
        started_.pop_back();
        Put(std::string(1, bracket));
    }
    void Key(const std::string& name) {
        Entry();
        if (Full()) return;
        Put(QuotedCut(name, TmjShownBytes) + ':');
        afterKey_ = true;
    }
    void Scalar(const Json& value) {
        Entry();
        if (Full()) return;
        Put(value.is_string() ? QuotedCut(value.get_ref<const std::string&>(), TmjShownBytes)
                              : value.dump());
    }
    std::string Text() const { return CutText(text_, TmjShownBytes); }
    bool Full() const { return text_.size() >= TmjShownBytes; }

private:
    void Put(const std::string& piece) {
        if (!Full()) text_ += piece;
    }
    // A comma before every entry of a container but its first; a value after
    // its member's name has none.
    void Entry() {
        if (afterKey_) {
            afterKey_ = false;
            return;
        }
        if (started_.empty()) return;
        if (started_.back()) Put(",");
        started_.back() = true;
    }

    std::string text_;
    std::vector<bool> started_;  // per open container: whether it has an entry yet
    bool afterKey_ = false;
};

// The marker of gid array `index` in the tree: its shown text as the bytes.
Json Marker(const std::string& shown, size_t index) {
    return Json::binary(Json::binary_t::container_type(shown.begin(), shown.end()), index);
}

// One SAX handler for both passes, so that they agree on which arrays are
// gid arrays: with a survey it only counts, with a tree it builds.
class TmjHandler {
public:
    TmjHandler(const std::vector<std::string>& rootMembers, TmjSurvey* survey)
        : rootMembers_(&rootMembers), survey_(survey) {}
    TmjHandler(const TmjSurvey& survey, size_t keptEntries, TmjTree* tree)
        : entries_(&survey.gidArrayEntries), keptEntries_(keptEntries), tree_(tree) {}

    bool null() { return Scalar(Json(nullptr)); }
    bool boolean(bool value) { return Scalar(Json(value)); }
    bool number_integer(Json::number_integer_t value) { return Scalar(Json(value)); }
    bool number_unsigned(Json::number_unsigned_t value) {
        if (gids_.open && gids_.inner == 0 && value <= UINT32_MAX) {
            ++gids_.entries;
            if (gids_.otherPlace == 0 && gids_.record != nullptr && gids_.kept) {
                gids_.record->gids.push_back(static_cast<uint32_t>(value));
            }
            if (tree_ != nullptr && !gids_.shown.Full()) gids_.shown.Scalar(Json(value));
            return true;
        }
        return Scalar(Json(value));
    }
    bool number_float(Json::number_float_t value, const std::string&) {
        return Scalar(Json(value));
    }
    bool string(std::string& value) { return Scalar(Json(std::move(value))); }
    bool binary(Json::binary_t&) { return false; }  // not in JSON text

    bool start_object(size_t) { return Start('{'); }
    bool start_array(size_t) { return Start('['); }
    bool end_object() { return End('}'); }
    bool end_array() { return End(']'); }

    bool key(std::string& name) {
        if (gids_.open) {
            if (tree_ != nullptr) gids_.shown.Key(name);
            if (gids_.otherOpen) gids_.other.Key(name);
            return true;
        }
        Level& level = levels_.back();
        level.dataMember = name == "data";
        if (levels_.size() == 1) rootMember_ = name;
        if (level.value != nullptr) slot_ = &(*level.value)[name];
        return true;
    }

    bool parse_error(size_t, const std::string&, const Json::exception&) { return false; }

private:
    // An open container outside gid arrays.
    struct Level {
        bool object = false;
        bool dataMember = false;  // the member being read is named "data"
        Json* value = nullptr;    // in the tree; null while surveying
    };

    // The gid array being read.
    struct GidArrayState {
        bool open = false;
        size_t inner = 0;  // containers open inside it
        size_t entries = 0;
        size_t otherPlace = 0;
        bool otherOpen = false;  // the first entry that is not a gid is a container still open
        StreamedShown other;
        StreamedShown shown;  // the whole array, for a value shown in a refusal
        TmjGidArray* record = nullptr;
        bool kept = false;
    };

    bool Scalar(Json value) {
        if (gids_.open) {
            if (tree_ != nullptr) gids_.shown.Scalar(value);
            if (gids_.inner == 0) {
                ++gids_.entries;
                if (gids_.otherPlace == 0) {
                    gids_.otherPlace = gids_.entries;
                    gids_.other.Scalar(value);
                }
            } else if (gids_.otherOpen) {
                gids_.other.Scalar(value);
            }
            return true;
        }
        if (levels_.empty()) return false;  // the root is not an object
        Place(std::move(value));
        return true;
    }

    bool Start(char bracket) {
        const bool object = bracket == '{';
        if (gids_.open) {
            if (tree_ != nullptr) gids_.shown.Open(bracket);
            if (gids_.inner == 0) {
                ++gids_.entries;
                if (gids_.otherPlace == 0) {
                    gids_.otherPlace = gids_.entries;
                    gids_.otherOpen = true;
                }
            }
            if (gids_.otherOpen) gids_.other.Open(bracket);
            ++gids_.inner;
            return true;
        }
        if (levels_.empty()) {
            if (!object) return false;  // the root is not an object
            if (tree_ != nullptr) tree_->root = Json::object();
            levels_.push_back({true, false, tree_ != nullptr ? &tree_->root : nullptr});
            return true;
        }
        if (!object && levels_.back().object && levels_.back().dataMember) {
            StartGidArray();
            return true;
        }
        Json* value = Place(object ? Json::object() : Json::array());
        levels_.push_back({object, false, value});
        return true;
    }

    bool End(char bracket) {
        if (gids_.open) {
            if (gids_.inner == 0) {
                EndGidArray();
                return true;
            }
            --gids_.inner;
            if (tree_ != nullptr) gids_.shown.Close(bracket);
            if (gids_.otherOpen) {
                gids_.other.Close(bracket);
                if (gids_.inner == 0) gids_.otherOpen = false;
            }
            return true;
        }
        levels_.pop_back();
        return true;
    }

    void StartGidArray() {
        gids_ = GidArrayState();
        gids_.open = true;
        gids_.shown.Open('[');
        if (tree_ == nullptr) return;
        const size_t index = tree_->gidArrays.size();
        tree_->gidArrays.emplace_back();
        gids_.record = &tree_->gidArrays.back();
        // The survey read the same text, so its count is this array's.
        gids_.kept = keptEntries_ != 0 && index < entries_->size() &&
                     (*entries_)[index] == keptEntries_;
        if (gids_.kept) gids_.record->gids.reserve(keptEntries_);
    }

    void EndGidArray() {
        gids_.open = false;
        if (tree_ == nullptr) {
            survey_->gidArrayEntries.push_back(gids_.entries);
            Place(Json::array());
            return;
        }
        gids_.shown.Close(']');
        TmjGidArray& record = *gids_.record;
        record.entries = gids_.entries;
        record.otherPlace = gids_.otherPlace;
        record.otherShown = gids_.other.Text();
        Place(Marker(gids_.shown.Text(), tree_->gidArrays.size() - 1));
    }

    // Puts the value where the innermost container takes its next one;
    // while surveying, keeps the root's named members only.
    Json* Place(Json value) {
        Level& level = levels_.back();
        if (tree_ == nullptr) {
            if (levels_.size() != 1) return nullptr;
            for (const std::string& name : *rootMembers_) {
                if (name != rootMember_) continue;
                survey_->root[name] = value.is_array()    ? Json::array()
                                      : value.is_object() ? Json::object()
                                                          : std::move(value);
                break;
            }
            return nullptr;
        }
        if (level.object) {
            *slot_ = std::move(value);
            return slot_;
        }
        level.value->push_back(std::move(value));
        return &level.value->back();
    }

    const std::vector<std::string>* rootMembers_ = nullptr;
    TmjSurvey* survey_ = nullptr;
    const std::vector<size_t>* entries_ = nullptr;
    size_t keptEntries_ = 0;
    TmjTree* tree_ = nullptr;

    std::vector<Level> levels_;
    std::string rootMember_;
    Json* slot_ = nullptr;  // the member that the last name opened
    GidArrayState gids_;
};

void AppendShown(const Json& value, size_t limit, std::string* out) {
    if (out->size() >= limit) return;
    if (value.is_array()) {
        *out += '[';
        bool first = true;
        for (const Json& element : value) {
            if (out->size() >= limit) return;
            if (!first) *out += ',';
            first = false;
            AppendShown(element, limit, out);
        }
        *out += ']';
    } else if (value.is_object()) {
        *out += '{';
        bool first = true;
        for (auto member = value.begin(); member != value.end(); ++member) {
            if (out->size() >= limit) return;
            if (!first) *out += ',';
            first = false;
            *out += QuotedCut(member.key(), limit) + ':';
            AppendShown(member.value(), limit, out);
        }
        *out += '}';
    } else if (value.is_string()) {
        *out += QuotedCut(value.get_ref<const std::string&>(), limit);
    } else if (value.is_binary()) {
        const Json::binary_t& shown = value.get_binary();
        out->append(shown.begin(), shown.end());
    } else {
        *out += value.dump();
    }
}

}  // namespace

std::string CutText(const std::string& text, size_t limit) {
    if (text.size() <= limit) return text;
    size_t end = limit;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    return text.substr(0, end);
}

std::string ShownJson(const Json& value, size_t limit) {
    std::string out;
    AppendShown(value, limit, &out);
    return CutText(out, limit);
}

bool SurveyTmj(const std::string& text, const std::vector<std::string>& rootMembers,
               TmjSurvey* survey) {
    *survey = TmjSurvey();
    TmjHandler handler(rootMembers, survey);
    return Json::sax_parse(text, &handler);
}

bool ReadTmjTree(const std::string& text, const TmjSurvey& survey, size_t keptEntries,
                 TmjTree* tree) {
    *tree = TmjTree();
    TmjHandler handler(survey, keptEntries, tree);
    return Json::sax_parse(text, &handler);
}

TmjGidArray* GidArrayOf(TmjTree* tree, const Json& value) {
    if (!value.is_binary() || !value.get_binary().has_subtype()) return nullptr;
    const uint64_t index = value.get_binary().subtype();
    return index < tree->gidArrays.size() ? &tree->gidArrays[index] : nullptr;
}
