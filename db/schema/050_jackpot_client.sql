-- The prize statuses the station's jackpot client speaks: J_GAMBLE answers 2 when this station won
-- the level, 0 when it did not, 1 while the prize is not decided, -1 for a level that does not
-- exist. A claim with WIN_FLAG 1 (the station hit the lucky number with enough bet) wins a level
-- that is on or triggered; a claim with 0 (random and mystery levels: the controller decides) wins
-- a triggered level; a claim with 2 (the lucky number was missed) wins nothing. The first winning
-- claim takes the pot: the level row becomes 'WON' and a phase row 'WIN' names the winner between
-- "by" and "with".

SET TERM ^ ;

ALTER PROCEDURE J_GAMBLE (JACKPOT_ID VARCHAR(64), CLIENT_IP VARCHAR(64), WIN_FLAG SMALLINT, BET BIGINT)
RETURNS (RES_RESULT INTEGER, RES_CAPTION VARCHAR(128), RES_WIN_CENTS BIGINT)
AS
DECLARE ST VARCHAR(16);
DECLARE POT NUMERIC(18,2);
DECLARE PHASE INTEGER;
DECLARE PLAYERS INTEGER;
DECLARE PHASE_ID VARCHAR(64);
BEGIN
    RES_WIN_CENTS = 0;
    SELECT p.STATUS, p.POT_VALUE_MONEY, s.PHASE_NO
        FROM JACKPOT_PHASE_DATA p JOIN JACKPOT_SETTINGS s ON s.JACKPOT_ID = p.JACKPOT_ID
        WHERE p.JACKPOT_ID = :JACKPOT_ID INTO :ST, :POT, :PHASE;
    IF (ST IS NULL) THEN
    BEGIN
        RES_RESULT = -1; RES_CAPTION = 'No such jackpot'; SUSPEND; EXIT;
    END
    IF (NOT ((COALESCE(WIN_FLAG, 2) = 1 AND ST IN ('ON', 'TRIGGERED'))
             OR (COALESCE(WIN_FLAG, 2) = 0 AND ST = 'TRIGGERED'))) THEN
    BEGIN
        RES_RESULT = 0; RES_CAPTION = 'No prize'; SUSPEND; EXIT;
    END
    PHASE_ID = JACKPOT_ID || '_' || PHASE;
    SELECT COUNT(*) FROM JACKPOT_CLIENTS WHERE JACKPOT_ID = :JACKPOT_ID AND STATUS = 'IN' INTO :PLAYERS;
    UPDATE JACKPOT_PHASE_DATA SET STATUS = 'WON', LAST_UPDATE = CURRENT_TIMESTAMP WHERE JACKPOT_ID = :JACKPOT_ID;
    INSERT INTO JACKPOT_PHASE_DATA (JACKPOT_ID, POT_VALUE_MONEY, STATUS, LAST_UPDATE, DESCRIPTION)
        VALUES (:PHASE_ID, :POT, 'WIN', CURRENT_TIMESTAMP,
                :JACKPOT_ID || ' phase ' || :PHASE || '. Won by ' || :CLIENT_IP || ' with '
                || CAST(:POT * 100 AS BIGINT) || ' cents. Players: ' || :PLAYERS);
    UPDATE OR INSERT INTO JACKPOT_CLIENTS (JACKPOT_ID, CLIENT_IP, STATUS, LAST_UPDATE)
        VALUES (:PHASE_ID, :CLIENT_IP, 'WIN', CURRENT_TIMESTAMP) MATCHING (JACKPOT_ID, CLIENT_IP);
    RES_RESULT = 2; RES_CAPTION = '1 Jackpot won'; RES_WIN_CENTS = CAST(POT * 100 AS BIGINT);
    SUSPEND;
END^

SET TERM ; ^
