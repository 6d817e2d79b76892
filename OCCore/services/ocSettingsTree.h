// The settings file held in memory: its lines as they are, and the groups and entries they make,
// found by name in constant time. A change rewrites, adds or removes only the lines it concerns,
// so that the file written from here keeps every other byte. The text is the toolkit's settings
// format: "[group/path]" lines, "name=value" lines, comments after ";" or "#", names and values
// escaped with "\", names compared without regard to letter case.
#pragma once

#include "services/ocCoreApi.h"

#include <wx/string.h>

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

class OCCORE_API ocSettingsTree
{
public:
    typedef uint32_t Id;
    static constexpr Id kNone = UINT32_MAX;
    static constexpr Id kRoot = 0;

    // An empty file.
    ocSettingsTree();
    // Reads UTF-8 text in one pass; lines that are neither groups, entries nor comments, and
    // entries written twice, are counted (UnreadLines) and left in the text as they stand.
    explicit ocSettingsTree(const std::string& text);

    size_t UnreadLines() const { return m_unread; }

    Id Group(Id parent, const wxString& name) const;
    // The group, made (without a line of its own until it holds an entry) when it is not there.
    Id MakeGroup(Id parent, const wxString& name);
    Id Entry(Id group, const wxString& name) const;
    Id Parent(Id node) const { return m_nodes[node].parent; }
    wxString Name(Id node) const;
    wxString Value(Id entry) const;

    // Gives the entry `name` of the group this value, adding its line when it is new; a value
    // the entry already holds leaves its line as it is.
    void Write(Id group, const wxString& name, const wxString& value);
    // Gives the group a line of its own, as the toolkit does for an entry of no name.
    void ShowGroup(Id group);
    void DeleteEntry(Id entry);
    // The group and everything in it, its lines too; never the root.
    void DeleteGroup(Id group);
    // False when the new name is taken.
    bool Rename(Id node, const wxString& name);
    // Every group and entry with their lines; comments stay.
    void Clear();

    // Names sorted as the store lists them: by letters regardless of case.
    std::vector<Id> Groups(Id group) const;
    std::vector<Id> Entries(Id group) const;
    size_t CountGroups(Id group, bool recursive) const;
    size_t CountEntries(Id group, bool recursive) const;
    bool IsEmpty(Id group) const { return m_nodes[group].firstGroup == kNone && m_nodes[group].firstEntry == kNone; }

    // The whole text; the lines keep the ends they had, new ones take the file's first.
    std::string Text() const;
    // Lets go of the text of lines since rewritten or removed.
    void Compact();

private:
    struct Line
    {
        Id prev, next;
        uint32_t at, length;
        // The line's end: 0 none (the last line), 1 "\n", 2 "\r\n", 3 "\r".
        uint8_t end;
    };
    struct Node
    {
        Id parent;
        Id prevSibling = kNone, nextSibling = kNone;
        uint32_t nameAt = 0, nameLength = 0;
        // A group's header, an entry's line; kNone for a group that has no line.
        Id line = kNone;
        // A group's line after which its next entry goes; kNone: at the start of the file.
        Id last = kNone;
        Id firstGroup = kNone, firstEntry = kNone;
        // Of the name regardless of case, for the index.
        uint32_t hash = 0;
        bool group;
        bool alive = true;
    };

    void Parse(const std::string& text);
    void ParseLine(const char* line, size_t length, Id lineId, Id* current);

    Id NewLine(const std::string& text, Id after);
    Id AppendLine(uint32_t at, uint32_t length, uint8_t end);
    void RemoveLine(Id line);
    void SetLineText(Id line, const std::string& text);
    std::string LineText(Id line) const;

    // The node (parent, kind, name), made when it is not there; `made` tells which.
    Id Make(Id parent, bool group, const std::string& name, bool* made = nullptr);
    void Unlink(Id node);
    void Remove(Id node);
    // The lines a node holds beyond its own: headers and entries written twice.
    void RemoveMoreLines(Id node);
    std::string NameBytes(Id node) const { return m_names.substr(m_nodes[node].nameAt, m_nodes[node].nameLength); }
    std::string Header(Id group) const;
    void RewriteHeaders(Id group);
    std::vector<Id> Sorted(Id first) const;

    // The index of (parent, kind, name regardless of case) to node.
    Id Find(Id parent, bool group, const std::string& name) const;
    void Index(Id node);
    void Unindex(Id node);
    // Where (parent, kind, name) is in the index, or the free slot it would take.
    size_t Slot(Id parent, bool group, const std::string& folded, uint32_t hash) const;
    // A larger index of every node but `adding` (kNone: of every node), which the caller indexes.
    void Grow(Id adding);

    std::string m_text;
    std::vector<Line> m_lines;
    Id m_head = kNone, m_tail = kNone;
    uint8_t m_end = 1;
    std::vector<Node> m_nodes;
    std::string m_names;
    std::unordered_multimap<Id, Id> m_moreLines;
    std::vector<Id> m_slots;
    // Slots taken, by nodes or by the marks of removed ones.
    size_t m_used = 0;
    // Bytes of the text no line uses any more.
    size_t m_garbage = 0;
    size_t m_unread = 0;
};
