// The value encodings of snapshot records (all little-endian) and the shape every component's
// ToBytes / FromBytes follows (WriteRecord / ReadRecord). Arrays are read into arrays that already
// exist with the right length; every count is checked against that length and against the bytes
// that remain before anything is copied, so a damaged or hostile record cannot cause a huge
// allocation or a read past its end.
//
//   int32            4 bytes                    bool          1 byte (non-zero reads as true)
//   uint16           2 bytes                    string        varint byte count + UTF-8 bytes
//   byte array       int32 n + n bytes          int array     int32 byte count 4n + elements
//   uint array       int32 4n + elements        ushort array  int32 2n + elements
//   bool array       int32 n + n bools          int 2D array  int32 n + n int arrays
//   serializable     the object's record as a byte array
//   serializable array     int32 n + n serializables
//   serializable 2D array  int32 n + n serializable arrays
#pragma once

#include "common/Log.h"
#include "emulator/snapshot/RecordReader.h"
#include "emulator/snapshot/RecordWriter.h"
#include "emulator/snapshot/Serializable.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <type_traits>
#include <vector>

namespace octopad {

class RecordCodec {
  public:
    // --- writing ---
    static void Write(RecordWriter& aStream, int32_t aValue) { aStream.writeInt32(aValue); }
    static void Write(RecordWriter& aStream, bool aValue) { aStream.writeByte(aValue ? 1 : 0); }
    static void Write(RecordWriter& aStream, uint16_t aValue) { aStream.writeUInt16(aValue); }
    static void Write(RecordWriter& aStream, const std::string& aData);
    static void Write(RecordWriter& aStream, const char* aData) { Write(aStream, std::string(aData)); }
    static void Write(RecordWriter& aStream, std::span<const uint8_t> aData);                 // byte array
    static void Write(RecordWriter& aStream, std::span<const int32_t> aData);                 // int array
    static void Write(RecordWriter& aStream, std::span<const uint32_t> aData);                // uint array
    static void Write(RecordWriter& aStream, std::span<const uint16_t> aData);                // ushort array
    static void Write(RecordWriter& aStream, std::span<const bool> aData);                    // bool array
    static void Write(RecordWriter& aStream, const std::vector<std::vector<int32_t>>& aData); // int 2D
    // serializable: fails (RecordError) for an absent object or one whose ToBytes gives none
    static void Write(RecordWriter& aStream, Serializable* aObject);
    static void Write(RecordWriter& aStream, Serializable& aObject) { Write(aStream, &aObject); }

    // serializable array; elements are pointers or unique_ptrs to Serializable objects
    template <class Ptr> static void WriteArray(RecordWriter& aStream, std::span<Ptr> aData) {
        aStream.writeInt32(checkedCount(aData.size()));
        for (auto& e : aData)
            Write(aStream, toRaw(e));
    }
    template <class Inner> static void Write2DArray(RecordWriter& aStream, std::vector<Inner>& aData) {
        aStream.writeInt32(checkedCount(aData.size()));
        for (auto& inner : aData)
            WriteArray(aStream, std::span(inner));
    }

    // --- reading (every failure raises RecordError) ---
    static void Read(RecordReader& aStream, int32_t& aValue) { aValue = aStream.readInt32(); }
    static void Read(RecordReader& aStream, bool& aValue) { aValue = aStream.readByte() != 0; }
    static void Read(RecordReader& aStream, uint16_t& aValue) { aValue = aStream.readUInt16(); }
    static int32_t ReadInt32(RecordReader& aStream) { return aStream.readInt32(); }
    static bool ReadBool(RecordReader& aStream) { return aStream.readByte() != 0; }
    static std::string ReadString(RecordReader& aStream);
    static std::vector<uint8_t> ReadByteArray(RecordReader& aStream);
    // A byte array without copying: a view into the record being read.
    static std::span<const uint8_t> ReadByteSpan(RecordReader& aStream);
    static void Read(RecordReader& aStream, std::span<int32_t> aArray);
    static void Read(RecordReader& aStream, std::span<uint32_t> aArray);
    static void Read(RecordReader& aStream, std::span<uint16_t> aArray);
    static void Read(RecordReader& aStream, std::span<bool> aArray);
    static void Read(RecordReader& aStream, std::vector<std::vector<int32_t>>& aArray); // int 2D
    // serializable: the object's FromBytes result
    static bool Read(RecordReader& aStream, Serializable& aObject);

    // serializable array: false (elements untouched) when the count differs from the array's
    // length. An absent element (null unique_ptr) gets a new T first; a null raw pointer fails.
    template <class Ptr> static bool ReadArray(RecordReader& aStream, std::span<Ptr> aArray) {
        int32_t n = aStream.readInt32();
        if (n < 0 || static_cast<size_t>(n) != aArray.size()) return false;
        for (auto& e : aArray) {
            if (!e) {
                if constexpr (std::is_pointer_v<Ptr>) {
                    throw RecordError("TEMO: Read to NULL element!");
                } else {
                    e = std::make_unique<typename Ptr::element_type>();
                }
            }
            Read(aStream, *e);
        }
        return true;
    }
    template <class Inner> static void Read2DArray(RecordReader& aStream, std::vector<Inner>& aArray) {
        int32_t n = aStream.readInt32();
        if (n < 0 || static_cast<size_t>(n) != aArray.size())
            throw RecordError("TEMO: wrong size array - int 2D!");
        for (auto& inner : aArray)
            ReadArray(aStream, std::span(inner));
    }

    // --- the component record pattern ---
    // ToBytes: body(writer) writes the fields; any failure is logged and gives none.
    template <class Body> static std::optional<std::vector<uint8_t>> WriteRecord(Body&& body) {
        try {
            RecordWriter w;
            body(w);
            return w.take();
        } catch (const std::exception& e) {
            Log::WriteException("EMU", e);
            return std::nullopt;
        }
    }
    // FromBytes: body(reader) reads the fields; any failure is logged and gives false.
    template <class Body> static bool ReadRecord(std::span<const uint8_t> aData, Body&& body) {
        try {
            RecordReader r(aData);
            body(r);
            return true;
        } catch (const std::exception& e) {
            Log::WriteException("EMU", e);
            return false;
        }
    }

  private:
    static int32_t checkedCount(size_t n);
    template <class Ptr> static Serializable* toRaw(Ptr& p) {
        if constexpr (std::is_pointer_v<Ptr>) {
            return p;
        } else {
            return p.get();
        }
    }
};

} // namespace octopad
