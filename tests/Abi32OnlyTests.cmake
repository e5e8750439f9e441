# Tests of the deliverables' 32-bit binary interface itself: record sizes and byte offsets, the
# export table's ordinals, 32-bit address fields of the window protocol. The 64-bit test build
# (for machines that cannot run 32-bit code; nothing ships from it) leaves them out, because
# there these layouts do not exist; every other test runs in both builds. The interface set's
# own compile-time layout asserts are kept to the 32-bit build in its headers ("#ifndef _WIN64").
set(CORVANE_ABI32_ONLY_TESTS
  WebNativeCallContract.RecordLayoutsOfThe32BitInterface  # TURLParts, TWebVarRec byte offsets
  ExportTable.NamesAndOrdinalsOfTheFrameworkLibrary       # the 23 exports' ordinals
  ProtocolTest.OpenAnswerCarriesTheNewWindowObjectsAddress  # 32-bit object address field
  NativeMethodAbi.SlotOffsetsOfThe32BitInterface  # INativeMethod's slot byte offsets
)
