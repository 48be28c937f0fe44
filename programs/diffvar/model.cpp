// diffvar's lattices: the held source and the five steps.
#include "diffvar.h"

namespace diffvar {

void PlaceHeldCell() {
  const int source = CellIndex(kSourceX, kSourceY);
  for (int k = 0; k < lattices.bytePairCount; ++k) {
    lattices.bytePairs[k].current->cells[source] = kSourceByte;
  }
  lattices.realPair.current->cells[source] = kSourceReal;
}

void StepLattices() {
  for (int k = 0; k < lattices.bytePairCount; ++k) {
    StepByteLattice(lattices.bytePairs[k], kPairRules[k]);
  }
  StepRealLattice(lattices.realPair);
}

}  // namespace diffvar
