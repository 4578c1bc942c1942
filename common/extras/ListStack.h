// A list used as a stack whose top is its last element (the page stack of the navigation).
// Works with any sequence that has back(), size() and pop_back(). Standard library only;
// templates, so there is no source file.
//
//   LastItem(list)      pointer to the last element, or null when empty
//   NearLastItem(list)  pointer to the element before the last, or null with fewer than two
//   PopLast(list)       remove and return the last element; none (list unchanged) when empty
#pragma once

#include <iterator>
#include <optional>
#include <utility>

namespace octopad {

class ListStack {
  public:
    template <class List> static auto LastItem(List& aList) -> decltype(&aList.back()) {
        return aList.empty() ? nullptr : &aList.back();
    }

    template <class List> static auto NearLastItem(List& aList) -> decltype(&aList.back()) {
        if (aList.size() < 2) return nullptr;
        return &*std::prev(std::end(aList), 2);
    }

    template <class List> static std::optional<typename List::value_type> PopLast(List& aList) {
        if (aList.empty()) return std::nullopt;
        typename List::value_type last = std::move(aList.back());
        aList.pop_back();
        return std::optional<typename List::value_type>(std::move(last));
    }
};

} // namespace octopad
