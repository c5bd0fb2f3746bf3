// CReportLine: one JSON line of the window's debug report (FrameReport.h):
// keys in the order given, texts with every byte outside printable ASCII
// (GBK included) as \u00XX, so the line is plain ASCII whatever it quotes.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

class CReportLine {
public:
    // The text as the report writes it, without the quotes (a reader looks
    // for its own needles written the same way).
    static std::string Escape(const std::string& text) {
        std::string out;
        for (const char c : text) {
            const auto b = static_cast<unsigned char>(c);
            if (b == '"' || b == '\\') {
                out += '\\';
                out += c;
            } else if (b < 0x20 || b >= 0x7F) {
                char sz[8];
                std::snprintf(sz, sizeof sz, "\\u%04x", static_cast<unsigned>(b));
                out += sz;
            } else {
                out += c;
            }
        }
        return out;
    }
    void Int(const char* pszKey, long long n) { Key(pszKey) += std::to_string(n); }
    void Text(const char* pszKey, const std::string& text) { Key(pszKey) += "\"" + Escape(text) + "\""; }
    void Texts(const char* pszKey, const std::vector<std::string>& texts) {
        std::string& s = Key(pszKey);
        s += '[';
        for (size_t i = 0; i < texts.size(); ++i) s += (i ? ",\"" : "\"") + Escape(texts[i]) + "\"";
        s += ']';
    }
    void Rect(const char* pszKey, long x, long y, long w, long h) {
        Key(pszKey) += "[" + std::to_string(x) + "," + std::to_string(y) + "," + std::to_string(w) + "," +
                       std::to_string(h) + "]";
    }
    std::string Line() const { return m_line + "}"; }
    // Written beside the file and renamed over it, so that a reader never
    // sees half a line; false when it could not be.
    bool WriteTo(const std::string& path) const {
        const std::string temp = path + ".part";
        FILE* f = std::fopen(temp.c_str(), "wb");
        if (f == nullptr) return false;
        const std::string line = Line() + "\n";
        const bool ok = std::fwrite(line.data(), 1, line.size(), f) == line.size();
        return std::fclose(f) == 0 && ok && std::rename(temp.c_str(), path.c_str()) == 0;
    }

private:
    std::string& Key(const char* pszKey) {
        m_line += m_line.size() > 1 ? ",\"" : "\"";
        m_line += pszKey;
        m_line += "\":";
        return m_line;
    }
    std::string m_line = "{";
};
