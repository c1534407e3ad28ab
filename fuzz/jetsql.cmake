taldrin_fuzz(fuzz_jetsql jetsql.cpp CORPUS jetsql_seeds LIBS taldrin_dao PkgConfig::SQLITE3)
