-- English (and built-in Romanian) texts a station stored from its own defaults while they were
-- misspelt: the rights grid, the setup menu, the game and playboard setup, the key programming
-- utility, the credit log and the cupola's control. Only rows that read exactly as the old default
-- are mended; an installation's own wording of the same message stays.
UPDATE LANG_MESSAGES SET LANG_MESSAGE = 'Money Collect Mode'
  WHERE LANG_ID = 11 AND LANG_MSG_ID = 1528 AND LANG_MESSAGE = 'Money Colect Mode';
UPDATE LANG_MESSAGES SET LANG_MESSAGE = 'Game Continue (cupola confirm)'
  WHERE LANG_ID = 11 AND LANG_MSG_ID = 1770 AND LANG_MESSAGE = 'Game Coninue (cupola confirm)';
UPDATE LANG_MESSAGES SET LANG_MESSAGE = 'Cupola open/close'
  WHERE LANG_ID = 11 AND LANG_MSG_ID = 1754 AND LANG_MESSAGE = 'Coupola open/close';
UPDATE LANG_MESSAGES SET LANG_MESSAGE = 'All doors must be closed to open cupola cover!'
  WHERE LANG_ID = 11 AND LANG_MSG_ID = 949 AND LANG_MESSAGE = 'All doors must be closed to open coupola cover!';
UPDATE LANG_MESSAGES SET LANG_MESSAGE = 'Assigned credit'
  WHERE LANG_ID = 11 AND LANG_MSG_ID = 816 AND LANG_MESSAGE = 'Asigned credit';
UPDATE LANG_MESSAGES SET LANG_MESSAGE = 'Algorithm Intensity'
  WHERE LANG_ID = 11 AND LANG_MSG_ID = 1613 AND LANG_MESSAGE = 'Alghorithm Intensity';
UPDATE LANG_MESSAGES SET LANG_MESSAGE = 'Indivisible denominations'
  WHERE LANG_ID = 11 AND LANG_MSG_ID = 1522 AND LANG_MESSAGE = 'Indivisible denomies';
UPDATE LANG_MESSAGES SET LANG_MESSAGE = 'Peripheral Setup'
  WHERE LANG_ID = 11 AND LANG_MSG_ID = 662 AND LANG_MESSAGE = 'Peripherial Setup';
UPDATE LANG_MESSAGES SET LANG_MESSAGE = 'Key programming utility'
  WHERE LANG_ID = 11 AND LANG_MSG_ID = 919 AND LANG_MESSAGE = 'Key programing utility';
UPDATE LANG_MESSAGES SET LANG_MESSAGE = 'Terminalul este blocat. Chemati operatorul pentru deblocare'
  WHERE LANG_ID = 22 AND LANG_MSG_ID = 207 AND LANG_MESSAGE = 'Temrinalul este blocat. Chemati operatorul pentru deblocare';
UPDATE LANG_MESSAGES SET LANG_MESSAGE = 'Versiune terminal'
  WHERE LANG_ID = 22 AND LANG_MSG_ID = 1575 AND LANG_MESSAGE = 'Verisune terminal';
COMMIT;
