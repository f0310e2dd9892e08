-- English texts a station stored empty: the box of a suspended game (its heading, 780, and its
-- call for the attendant, 788) had no English default, so a station that showed the box stored an
-- empty row, which would keep those lines blank. Only empty rows get the text; an installation's
-- own wording stays.
UPDATE LANG_MESSAGES SET LANG_MESSAGE = '--- GAME SUSPENDED ---'
  WHERE LANG_ID = 11 AND LANG_MSG_ID = 780 AND (LANG_MESSAGE IS NULL OR LANG_MESSAGE = '');
UPDATE LANG_MESSAGES SET LANG_MESSAGE = 'Please call the attendant.'
  WHERE LANG_ID = 11 AND LANG_MSG_ID = 788 AND (LANG_MESSAGE IS NULL OR LANG_MESSAGE = '');
COMMIT;
