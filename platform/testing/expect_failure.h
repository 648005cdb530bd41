#pragma once
// Under test an internal failure fails the running test, unless the test
// declares that it expects one:
//
//   ExpectInternalFailure expect;
//   EXPECT_EQ(NextPage(nullptr), 0);
//
// The holder also fails the test when no internal failure came while it
// lived, so the declaration is itself a check.
namespace rx::testing {

class ExpectInternalFailure {
 public:
  ExpectInternalFailure();
  ~ExpectInternalFailure();
  ExpectInternalFailure(const ExpectInternalFailure&) = delete;
  ExpectInternalFailure& operator=(const ExpectInternalFailure&) = delete;
  // Internal failures reported while this holder lived.
  int Count() const;

 private:
  int before_;
};

// Installs the watcher that turns unexpected internal failures into test
// failures; every test main calls it.
void WatchInternalFailures();

}  // namespace rx::testing

using rx::testing::ExpectInternalFailure;
