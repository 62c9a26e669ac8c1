# Tests that run eight visits at once take eight of ctest's job slots, so
# that a parallel run does not put eight other tests beside them.
set_tests_properties(
  DroppedLine.TwoHundredRandomMomentsEndTheVisitCleanly
  SharedDoorDirectory.EightNodesStartedTogether
  PROPERTIES PROCESSORS 8)
