// Map lookup with a default (the back parameters of the navigation). Works with std::map,
// std::unordered_map and anything with find() and end(). Standard library only; a template, so
// there is no source file.
#pragma once

namespace octopad {

class MapLookup {
  public:
    // The value stored under aKey, or aDefaultValue when the map has no such key.
    template <class Map, class Key>
    static typename Map::mapped_type GetValue(const Map& aDictionary, const Key& aKey,
                                              typename Map::mapped_type aDefaultValue) {
        auto found = aDictionary.find(aKey);
        return found == aDictionary.end() ? aDefaultValue : found->second;
    }
};

} // namespace octopad
