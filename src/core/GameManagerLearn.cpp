// The tutorial hint's choice of move: an unmoved furniture piece onto a neighbouring stack that
// keeps another neighbour, so that play can go on after the move.
#include "core/FurnitureController.h"
#include "core/GameLearnController.h"
#include "core/GameManager.h"

namespace {

constexpr std::size_t kCoversOfCoverOnlyHint = 2;

}  // namespace

// Returns the first move that fits, in the order of the piece list and then of the slide
// directions, so the same board gives the same hint. When it returns false, start and end are left
// as they were.
bool GameManager::CheckLearnAndSetStartAndEnd(FurnitureController*& start, FurnitureController*& end) {
    std::vector<FurnitureController*> candidates;
    std::vector<FurnitureController*> covers;
    for (FurnitureController* piece : GetFurnitureList()) {
        if (piece->type == FurnitureType::NORMAL && piece->currentRowCol.Equals(piece->initRowCol))
            candidates.push_back(piece);
        if (piece->type == FurnitureType::COVER) covers.push_back(piece);
    }
    if (candidates.empty()) {
        // With no unmoved furniture left, a hint exists only for exactly two covers, the first in
        // the list onto the second.
        if (covers.size() != kCoversOfCoverOnlyHint) return false;
        start = covers[0];
        end = covers[1];
        return true;
    }
    for (FurnitureController* candidate : candidates) {
        for (GAMEDIRECT direct : kSlideDirections) {
            if (CheckEnableFlipLearnStartSpecifyDirectNeighbor(direct, candidate, end)) {
                start = candidate;
                return true;
            }
        }
    }
    return false;
}

// In a row of three, the first piece may go onto the middle one because the third still stands
// beside it; with only two pieces the move is refused.
bool GameManager::CheckEnableFlipLearnStartSpecifyDirectNeighbor(GAMEDIRECT direct,
                                                                 FurnitureController* start,
                                                                 FurnitureController*& end) {
    const RowColModel& startCell = start->currentRowCol;
    FurnitureController* neighbour = FindBaseAt(startCell.Neighbour(direct));
    if (neighbour == nullptr) return false;
    const RowColModel& cell = neighbour->currentRowCol;
    for (const RowColModel& next : {cell.Left(), cell.Right(), cell.Up(), cell.Down()}) {
        // The start cell does not count as a remaining neighbour, since the move empties it.
        if (next.Equals(startCell)) continue;
        if (FindBaseAt(next) != nullptr) {
            end = neighbour;
            return true;
        }
    }
    return false;
}

// Without a hint controller, or when no move fits, nothing is shown.
void GameManager::ShowLearnHint() {
    if (gameLearn == nullptr) return;
    FurnitureController* start = nullptr;
    FurnitureController* end = nullptr;
    if (CheckLearnAndSetStartAndEnd(start, end)) gameLearn->PlayLearn(start, end);
}
