#pragma once

#include "rules/Dice.h"

#include <cstddef>
#include <initializer_list>
#include <utility>
#include <vector>

// While alive, RollDie and RollDice take their faces from this script instead of the generator, in order.
// Past the end of the script every die shows 1; drawn() counts every die asked for, so a test that compares
// it with the script's length sees both too few and too many draws.
class ScriptedDice : public DieSource {
public:
    ScriptedDice(std::initializer_list<std::int32_t> faces) : ScriptedDice(std::vector<std::int32_t>(faces)) {}
    explicit ScriptedDice(std::vector<std::int32_t> faces)
        : m_faces(std::move(faces)), m_previous(installDieSource(this)) {}
    ~ScriptedDice() override { installDieSource(m_previous); }
    ScriptedDice(const ScriptedDice&) = delete;
    ScriptedDice& operator=(const ScriptedDice&) = delete;

    std::int32_t nextFace() override {
        const std::size_t index = m_drawn++;
        return index < m_faces.size() ? m_faces[index] : 1;
    }

    std::size_t drawn() const { return m_drawn; }
    std::size_t scripted() const { return m_faces.size(); }

private:
    std::vector<std::int32_t> m_faces;
    DieSource* m_previous;
    std::size_t m_drawn = 0;
};
