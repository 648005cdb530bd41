#pragma once
// How controls draw their texts: one format (font, colour, inset, DrawText
// flags), sets of numbered lines with one format per visual state (0
// default, 1 highlighted, 2 pressed, 3 disabled), and the mix-in through
// which a control owns such a set. User-interface thread only.
#include <map>
#include <memory>
#include <string>

#include "platform/ui/gdi/cdc.h"
#include "platform/ui/gdi/gdi.h"

namespace rx {

class IQVTextFormat {
 public:
  virtual ~IQVTextFormat() = default;
  // Shrinks *rect by the inset and draws; what DrawText returned, 0 for a
  // null dc or rect.
  virtual int Draw(CDC* dc, const CString* text, RECT* rect) = 0;
  // A new copy owned by the caller.
  [[nodiscard]] virtual IQVTextFormat* Clone() const = 0;
};

class CQVTextFormat : public IQVTextFormat {
 public:
  static constexpr UINT kDefaultFlags = 0x8025;  // centred, one line, end ellipsis

  CQVTextFormat() = default;
  ~CQVTextFormat() override { ReleaseFont(); }
  CQVTextFormat(const CQVTextFormat&) = delete;
  CQVTextFormat& operator=(const CQVTextFormat&) = delete;

  int Draw(CDC* dc, const CString* text, RECT* rect) override;
  [[nodiscard]] IQVTextFormat* Clone() const override;
  // Never shares the other's font: makes its own when the other has one.
  void CopyFrom(const CQVTextFormat* other);
  BOOL CreateFont();
  void ReleaseFont() { font_.reset(); }

  void SetLogFont(const LOGFONT& font) { logFont_ = font; }
  [[nodiscard]] const LOGFONT& GetLogFont() const { return logFont_; }
  [[nodiscard]] COLORREF GetColor() const { return colour_; }
  void SetColor(COLORREF colour) { colour_ = colour; }
  [[nodiscard]] RECT GetInset() const { return inset_; }
  void SetInset(const RECT& inset) { inset_ = inset; }
  [[nodiscard]] UINT GetDrawFlags() const { return flags_; }
  void SetDrawFlags(UINT flags) { flags_ = flags; }
  [[nodiscard]] bool HasFont() const { return font_ != nullptr; }

 private:
  LOGFONT logFont_ = ZeroFont();
  COLORREF colour_ = 0;
  RECT inset_{};
  UINT flags_ = kDefaultFlags;
  std::unique_ptr<CFont> font_;

  static LOGFONT ZeroFont() {
    LOGFONT f;
    f.lfWeight = 0;
    f.lfCharSet = 0;
    return f;
  }
};

class IQVMultipleTextFormat {
 public:
  virtual ~IQVMultipleTextFormat() = default;
  virtual BOOL SetTextFormat(UINT lineId, int state, IQVTextFormat* format) = 0;
  virtual BOOL SetText(UINT lineId, const char* text) = 0;
  virtual BOOL Draw(CDC* dc, const RECT* rect, int state) = 0;
  [[nodiscard]] virtual IQVMultipleTextFormat* Clone() const = 0;
};

class CQVMultipleTextFormat : public IQVMultipleTextFormat {
 public:
  static constexpr int kStates = 4;

  // Takes the format (FALSE for null, or a state outside 0..3); a format
  // stored there before is deleted. Makes the line when it is new.
  BOOL SetTextFormat(UINT lineId, int state, IQVTextFormat* format) override;
  BOOL SetText(UINT lineId, const char* text) override;
  // Every line in ascending id from its own copy of rect, with the state's
  // format or else the default one; lines with neither are skipped.
  BOOL Draw(CDC* dc, const RECT* rect, int state) override;
  [[nodiscard]] IQVMultipleTextFormat* Clone() const override;
  [[nodiscard]] size_t LineCount() const { return lines_.size(); }
  // The format of a line in a state as stored (no fallback to the default
  // state); null when there is none.
  [[nodiscard]] const IQVTextFormat* GetTextFormat(UINT lineId, int state) const {
    auto it = lines_.find(lineId);
    if (it == lines_.end() || state < 0 || state >= kStates) return nullptr;
    return it->second->formats[state].get();
  }

 private:
  struct QVTextLine {
    CString text;
    std::unique_ptr<IQVTextFormat> formats[kStates];
  };
  std::map<UINT, std::unique_ptr<QVTextLine>> lines_;
};

class IQVMultipleTextFormatControl {
 public:
  virtual ~IQVMultipleTextFormatControl() = default;
  virtual BOOL SetText(UINT lineId, const char* text) = 0;
};

class CQVMultipleTextFormatControl : public IQVMultipleTextFormatControl {
 public:
  // Holds a clone of source, never source itself.
  BOOL SetMultipleTextFormat(const IQVMultipleTextFormat* source);
  void ReleaseMultipleTextFormat() { held_.reset(); }
  BOOL SetText(UINT lineId, const char* text) override;
  void DrawTexts(CDC* dc, const RECT* rect, int state);

 private:
  std::unique_ptr<IQVMultipleTextFormat> held_;
};

}  // namespace rx
