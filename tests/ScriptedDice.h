#pragma once

#include "rules/Dice.h"

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <optional>
#include <utility>
#include <vector>

// Every die shows this face, however many are drawn.
struct EveryDieShows {
    std::int32_t face;
};

// While alive, RollDie and RollDice take their faces from this script instead of the generator, in order.
// drawn() counts every die asked for, so a test that compares it with the script's length sees too few draws.
// A die asked for past the end of the script ends the test program at once, naming the fault: a test that
// gives too few faces fails there rather than going on with faces nobody chose (a saving roll of ones would
// never end).
class ScriptedDice : public DieSource {
public:
    ScriptedDice(std::initializer_list<std::int32_t> faces) : ScriptedDice(std::vector<std::int32_t>(faces)) {}
    explicit ScriptedDice(std::vector<std::int32_t> faces)
        : m_faces(std::move(faces)), m_previous(installDieSource(this)) {}
    explicit ScriptedDice(EveryDieShows every) : m_every(every.face), m_previous(installDieSource(this)) {}
    ~ScriptedDice() override { installDieSource(m_previous); }
    ScriptedDice(const ScriptedDice&) = delete;
    ScriptedDice& operator=(const ScriptedDice&) = delete;

    std::int32_t nextFace() override {
        const std::size_t index = m_drawn++;
        if (m_every) {
            return *m_every;
        }
        if (index >= m_faces.size()) {
            std::fprintf(stderr, "ScriptedDice: die %zu was asked for, but the script holds only %zu\n", index + 1,
                         m_faces.size());
            std::abort();
        }
        return m_faces[index];
    }

    std::size_t drawn() const { return m_drawn; }
    std::size_t scripted() const { return m_faces.size(); }

private:
    std::vector<std::int32_t> m_faces;
    std::optional<std::int32_t> m_every;
    DieSource* m_previous;
    std::size_t m_drawn = 0;
};
