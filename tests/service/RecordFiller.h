/*
 * Walks a record's Fields list with a Visitor, which passes each member to the Fill overload for
 * its type; nested records and lists recurse through FillRecord. One counter runs through the
 * whole walk, so integers and strings also differ between nested records.
 */
#pragma once
// Fills every member of a record with a distinct value, through the record's own field list.
#include <optional>
#include <string>
#include <vector>

#include "service/ServiceRecords.h"

namespace testing_records {

struct Filler {
    int counter = 0;

    // The first two integers in a row become 4 and 11.
    void Fill(std::int32_t& m) { m = ++counter * 7 - 3; }
    void Fill(bool& m) { m = true; }
    void Fill(std::optional<std::string>& m) {
        m = "v" + std::to_string(++counter) + " 名称 \"q\" \\ \n";
    }
    template <class R>
    void Fill(std::optional<R>& m) {
        m.emplace();
        FillRecord(*m);
    }
    template <class R>
    void Fill(std::optional<std::vector<R>>& m) {
        m.emplace(2);
        for (R& item : *m) FillRecord(item);
    }
    template <class T>
    void FillRecord(T& record) {
        auto visit = [&](std::string_view, auto member) { Fill(record.*member); };
        Visitor<T, decltype(visit)> v{visit};
        T::Fields(v);
    }

    template <class T, class F>
    struct Visitor {
        F& f;
        template <class C, class M>
        void operator()(std::string_view name, M C::*member) {
            // A field inherited from a base C arrives as a pointer into C; the conversion gives
            // the callback a pointer into T itself.
            M T::*own = member;
            f(name, own);
        }
    };
};

template <class T>
T Filled() {
    T record{};
    Filler().FillRecord(record);
    return record;
}

}  // namespace testing_records
