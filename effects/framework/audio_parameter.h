#pragma once
// Float parameters and buffer parameters of effects.
#include <cstdint>
#include <string>

class CAudioParameter {
 public:
  CAudioParameter(const char* name, int32_t id, int32_t effectId, float minimum, float maximum,
                  float def, uint32_t flags);
  virtual ~CAudioParameter() = default;
  CAudioParameter(const CAudioParameter&) = delete;
  CAudioParameter& operator=(const CAudioParameter&) = delete;

  const char* GetName() const { return name_.c_str(); }
  int32_t GetId() const { return id_; }
  int32_t GetEffectId() const { return effectId_; }
  uint32_t GetFlags() const { return flags_; }
  bool IsStored() const { return (flags_ & 0x1) == 0; }
  void GetRange(float* minimum, float* maximum, float* def) const;
  // Refused (false) unless minimum < maximum and minimum <= def <= maximum.
  bool SetRange(float minimum, float maximum, float def);
  float GetValue() const { return value_; }
  void SetValue(float value, bool clamp);
  void ResetToDefault() { value_ = default_; }
  int32_t GetAutomationIndex() const { return automationIndex_; }
  void SetAutomationIndex(int32_t index) { automationIndex_ = index; }

  void AddUse() { ++useCount_; }
  // Ends one use taken by CAudioEffect::GetParameterBuffer (never below 0).
  void Release() {
    if (useCount_ > 0) --useCount_;
  }
  int32_t GetUseCount() const { return useCount_; }

 protected:
  std::string name_;
  int32_t id_;
  int32_t effectId_;
  int32_t useCount_ = 0;
  uint32_t flags_;
  float maximum_;
  float minimum_;
  float default_;
  float value_;
  int32_t automationIndex_ = -1;
};

// A parameter whose value is a block of bytes (float arrays, stored names).
// Blocks come from the effect-framework memory.
class CAudioParameterBuffer : public CAudioParameter {
 public:
  CAudioParameterBuffer(const char* name, int32_t id, int32_t effectId, int32_t elementSize,
                        int32_t count, const void* defaultData, int32_t defaultCount, uint32_t flags);
  ~CAudioParameterBuffer() override;

  virtual int GetKind() const = 0;
  bool IsText() const { return (flags_ & 0x8) != 0; }

  uint8_t* Data() const { return data_; }
  int32_t Size() const { return size_; }
  int32_t ElementSize() const { return elementSize_; }
  const uint8_t* DefaultData() const { return default_data_; }
  int32_t DefaultSize() const { return defaultSize_; }
  uint8_t* SecondData() const { return second_; }
  int32_t SecondSize() const { return secondSize_; }

  // The data block (or the second block) after growing the data block to
  // hold `count` elements; null when growing fails.
  uint8_t* GetData(int32_t count, bool second = false);
  void ResetToDefault();
  // Grows the data block by `bytes` (zero-filled); the new size, -1 without a
  // data block or when memory ran out.
  int32_t Grow(int32_t bytes);
  // Replaces the data block by one of exactly `bytes`, keeping the leading
  // content that fits (the rest zeroed); false when memory ran out (the old
  // block then stays).
  bool Resize(int32_t bytes);
  // A target smaller than `length` (also an absent data block) or `resize`
  // replaces the target by a block of exactly `length` and writes from 0.
  int32_t Write(const void* source, int32_t length, int32_t startElement, int32_t elementSize,
                bool resize, bool second);
  int32_t Read(void* destination, int32_t length, int32_t startElement, int32_t elementSize) const;
  void SetDefault(const void* source, int32_t length);
  bool HasSignal() const;

 private:
  uint8_t* data_ = nullptr;
  int32_t size_ = 0;
  int32_t elementSize_;
  uint8_t* default_data_ = nullptr;
  int32_t defaultSize_ = 0;
  uint8_t* second_ = nullptr;
  int32_t secondSize_ = 0;
};

class CAudioParameterFloatBuffer : public CAudioParameterBuffer {
 public:
  CAudioParameterFloatBuffer(const char* name, int32_t id, int32_t effectId, int32_t count,
                             const float* defaultData, int32_t defaultCount, uint32_t flags)
      : CAudioParameterBuffer(name, id, effectId, 4, count, defaultData, defaultCount, flags) {}
  int GetKind() const override { return 2; }
};

class CAudioParameterByteBuffer : public CAudioParameterBuffer {
 public:
  CAudioParameterByteBuffer(const char* name, int32_t id, int32_t effectId, int32_t count,
                            const void* defaultData, int32_t defaultCount, uint32_t flags)
      : CAudioParameterBuffer(name, id, effectId, 1, count, defaultData, defaultCount, flags) {}
  int GetKind() const override { return 8; }
};
