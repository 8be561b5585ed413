// minesoak: thousands of headless mine games under random mouse moves,
// buttons and keys, in virtual time with a fixed seed. At every retrace it
// checks the game's record against the rules of the field and prints the
// frames and games played and every violation seen.
//
//   minesoak [GAMES [SEED [PROFILE]]]     defaults: 1000 games, seed 1, default
//
// Exit status 0 when every game ran clean, 1 on a violation, 2 when the
// machine could not be booted or the run stalled.
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

#include "game/game_state.h"
#include "game/mines.h"
#include "machine/input.h"
#include "machine/machine.h"

namespace {

using machine::Request;

// A game that has not ended after this many frames means input reached
// nothing; a prompt that lasts this many retraces means a reply was lost.
constexpr uint64_t StallFrames = 200'000;
constexpr uint64_t PromptStallRetraces = 100;
constexpr int ViolationsShown = 20;
constexpr uint64_t PromptKeyReads = 16;

using OpenedMap = std::array<std::array<bool, FieldSize + 1>, FieldSize + 1>;

struct SoakCounts {
  uint64_t Frames = 0;       // retraces seen while a game's frame loop ran
  uint64_t Games = 0;        // games started
  uint64_t Won = 0;
  uint64_t Lost = 0;
  uint64_t Prompts = 0;      // retraces seen at the replay prompt
  uint64_t WrongReplies = 0; // keys other than "y" and "n" answered at the prompt
  uint64_t Violations = 0;
};

class SoakFrontend : public machine::Frontend {
 public:
  SoakFrontend(uint64_t games, uint32_t seed) : gamesWanted_(games), random_(seed) {}

  void OnRetrace() override {
    const uint64_t started = machine::RequestCount(Request::SeedRandom);
    const uint64_t keyReads = machine::RequestCount(Request::KeyRead);
    // A frame reads the keyboard twice at most; the prompt polls it all the
    // time between two retraces.
    const bool atPrompt = started == gameNumber_ && keyReads - lastKeyReads_ > PromptKeyReads;
    lastKeyReads_ = keyReads;
    if (started != gameNumber_) BeginGame(started);
    CheckField();
    if (atPrompt) {
      AnswerPrompt();
    } else {
      promptRetraces_ = 0;
      ++counts_.Frames;
      ++framesThisGame_;
      if (framesThisGame_ > StallFrames) Stall("a game ran without end");
      Play();
    }
  }

  const SoakCounts& Counts() const { return counts_; }

  // The only orderly end is the "n" given at the prompt.
  void ProgramEnded(int status) {
    if (status == 0 && !endRequested_) Violation("the program ended without \"n\" at the prompt");
    if (status != 0 && status != 2) Violation("the program ended with status " + std::to_string(status));
  }

 private:
  void Violation(const std::string& what) {
    ++counts_.Violations;
    if (counts_.Violations <= ViolationsShown)
      std::printf("violation in game %llu, frame %llu: %s\n", static_cast<unsigned long long>(counts_.Games),
                  static_cast<unsigned long long>(framesThisGame_), what.c_str());
  }

  [[noreturn]] void Stall(const char* what) {
    std::printf("stalled in game %llu: %s\n", static_cast<unsigned long long>(counts_.Games), what);
    throw machine::ProgramEnd{2};
  }

  void BeginGame(uint64_t started) {
    if (started != gameNumber_ + 1) Violation("more than one game started between two retraces");
    if (refusedReply_) Violation("a reply other than \"y\" started a new game");
    gameNumber_ = started;
    ++counts_.Games;
    framesThisGame_ = 0;
    opened_ = {};
    mines_ = {};
    for (int16_t c = 1; c <= FieldSize; ++c)
      for (int16_t r = 1; r <= FieldSize; ++r) mines_[c][r] = CellAt(c, r).HasMine == 1;
    secondsAtWin_ = -1;
    repliedYes_ = false;
    refusedReply_ = false;
    promptRetraces_ = 0;
    aimed_ = Chance(0.25);  // some games flag mines on purpose, so wins happen
  }

  void TallyEnd() {
    if (Game.Won == 1) ++counts_.Won;
    else if (Game.Exploded == 1) ++counts_.Lost;
  }

  // Our own loops: the game's shared Column and Row may be mid-frame here.
  void CheckField() {
    int16_t mines = 0;
    for (int16_t c = 1; c <= FieldSize; ++c) {
      for (int16_t r = 1; r <= FieldSize; ++r) {
        const Cell& cell = CellAt(c, r);
        mines = static_cast<int16_t>(mines + cell.HasMine);
        if (opened_[c][r] && cell.Opened != 1) Violation("an open square closed");
        opened_[c][r] = cell.Opened == 1;
        if (cell.Opened == 1 && cell.Flagged == 1) Violation("a flag sits on an open square");
        if ((cell.HasMine == 1) != mines_[c][r]) Violation("a mine moved during the game");
        if (cell.AdjacentMines != ExpectedCount(c, r)) Violation("a neighbour count does not match the field");
      }
    }
    if (Game.MineCount != mines) Violation("MineCount differs from the mines on the field");
    if (mines < 1 || mines > FieldSize * FieldSize) Violation("a field without mines");
    if (Game.Won == 1 && Game.Exploded == 1) Violation("a game both won and lost");
    if (Game.Won == 1) {
      if (secondsAtWin_ >= 0 && Game.ElapsedSeconds != secondsAtWin_) Violation("the clock ran after a win");
      secondsAtWin_ = Game.ElapsedSeconds;
    }
  }

  int16_t ExpectedCount(int16_t c, int16_t r) const {
    if (mines_[c][r]) return 0;
    int16_t count = 0;
    for (int dc = -1; dc <= 1; ++dc)
      for (int dr = -1; dr <= 1; ++dr) {
        const int column = c + dc, row = r + dr;
        if ((dc != 0 || dr != 0) && column >= 1 && column <= FieldSize && row >= 1 && row <= FieldSize)
          count = static_cast<int16_t>(count + (mines_[column][row] ? 1 : 0));
      }
    return count;
  }

  void AnswerPrompt() {
    ++counts_.Prompts;
    if (Game.InputFrozen != 1) Violation("the prompt came up during play");
    // Any reply is read within one retrace; "y" must have left the prompt.
    if (repliedYes_) Violation("\"y\" at the prompt did not start a new game");
    if (++promptRetraces_ == 1) TallyEnd();
    if (promptRetraces_ > PromptStallRetraces) Stall("the prompt never answered");
    if (counts_.Games >= gamesWanted_) {
      endRequested_ = true;
      machine::PushKey("n");
      return;
    }
    // Now and then a reply the prompt must refuse and ask again.
    static constexpr std::array<const char*, 5> Wrong = {"Y", "N", "x", "up", "enter"};
    if (Chance(0.2)) {
      ++counts_.WrongReplies;
      refusedReply_ = true;
      machine::PressNamedKey(Wrong[Pick(Wrong.size())]);
      return;
    }
    repliedYes_ = true;
    refusedReply_ = false;
    machine::PushKey("y");
  }

  void Play() {
    if (aimed_ && Game.InputFrozen == 0) return AimAtAMine();
    const double roll = Uniform();
    if (roll < 0.30) {
      // Mostly over the field, sometimes anywhere on (or just off) the screen.
      if (Chance(0.9)) machine::MouseMoveTo(Between(10, 145), Between(10, 145));
      else machine::MouseMoveTo(Between(-20, 340), Between(-20, 220));
    } else if (roll < 0.36) {
      machine::MouseButtonChange(machine::MouseButton::Left, Chance(0.5));
    } else if (roll < 0.40) {
      machine::MouseButtonChange(machine::MouseButton::Right, Chance(0.5));
    } else if (roll < 0.50) {
      machine::PushKey(Chance(0.5) ? "f" : "F");
    } else if (roll < 0.52) {
      static constexpr std::array<const char*, 6> Others = {"a", "y", "n", "space", "left", "f5"};
      machine::PressNamedKey(Others[Pick(Others.size())]);
    }
  }

  // Walks the pointer to an unflagged mine and flags it there. The key goes
  // in only once the pointer has rested on the square since the last
  // retrace, so the frame under way has sampled it on that square.
  void AimAtAMine() {
    machine::MouseButtonChange(machine::MouseButton::Left, false);
    for (int16_t c = 1; c <= FieldSize; ++c)
      for (int16_t r = 1; r <= FieldSize; ++r) {
        const Cell& cell = CellAt(c, r);
        if (cell.HasMine == 0 || cell.Flagged == 1) continue;
        const int px = SquarePitch * c, py = SquarePitch * r;
        const bool resting = Game.PointerX > px - 2 && Game.PointerX < px + 12 && Game.PointerY > py - 2 &&
                             Game.PointerY < py + 12;
        if (resting) machine::PushKey("f");
        else machine::MouseMoveTo(px + Between(0, 10), py + Between(0, 10));
        return;
      }
  }

  double Uniform() { return std::uniform_real_distribution<double>(0.0, 1.0)(random_); }
  bool Chance(double p) { return Uniform() < p; }
  int Between(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }
  size_t Pick(size_t count) { return static_cast<size_t>(Between(0, static_cast<int>(count) - 1)); }

  uint64_t gamesWanted_;
  std::mt19937 random_;
  SoakCounts counts_;
  uint64_t gameNumber_ = 0;      // SeedRandom requests seen: one per game start
  uint64_t lastKeyReads_ = 0;
  uint64_t framesThisGame_ = 0;
  uint64_t promptRetraces_ = 0;
  OpenedMap opened_{};
  OpenedMap mines_{};
  int16_t secondsAtWin_ = -1;
  bool repliedYes_ = false;
  bool refusedReply_ = false;
  bool aimed_ = false;
  bool endRequested_ = false;
};

uint64_t Argument(int argc, char** argv, int index, uint64_t fallback) {
  return argc > index ? std::strtoull(argv[index], nullptr, 10) : fallback;
}

}  // namespace

int main(int argc, char** argv) {
  const uint64_t games = Argument(argc, argv, 1, 1000);
  const auto seed = static_cast<uint32_t>(Argument(argc, argv, 2, 1));
  const std::string profileName = argc > 3 ? argv[3] : "default";

  std::string error;
  const auto profile = machine::LoadProfile(profileName, error);
  if (!profile) {
    std::fprintf(stderr, "minesoak: %s\n", error.c_str());
    return 2;
  }
  SoakFrontend frontend(games, seed);
  machine::BootOptions options;
  options.Display = &frontend;
  options.TimeOfDaySeconds = 3600.0 + seed;  // the game seeds itself from the time of day
  machine::Boot(*profile, options);
  ResetGameState();

  int status = -1;
  try {
    MinesProgram();
  } catch (const machine::ProgramEnd& end) {
    status = end.Status;
  }
  frontend.ProgramEnded(status);
  const SoakCounts& counts = frontend.Counts();
  std::printf("profile %s seed %u: %llu games (%llu won, %llu lost), %llu frames, %llu prompt retraces, "
              "%llu refused replies, %.0f s virtual, %llu violations\n",
              profileName.c_str(), seed, static_cast<unsigned long long>(counts.Games),
              static_cast<unsigned long long>(counts.Won), static_cast<unsigned long long>(counts.Lost),
              static_cast<unsigned long long>(counts.Frames), static_cast<unsigned long long>(counts.Prompts),
              static_cast<unsigned long long>(counts.WrongReplies), static_cast<double>(machine::Now()) / 1e9,
              static_cast<unsigned long long>(counts.Violations));
  if (status == 2) return 2;
  return status == 0 && counts.Violations == 0 ? 0 : 1;
}
