-- Which money record a money command booked. A back office's pay-in ("PAYIN" of the command queue)
-- books attendant money (1001, 1002, 1009), as a key's pay-in does; the money log told the two
-- apart by nothing and named the back office's "PayIN AdminKey". The command's settlement now keeps
-- the id of the money record its booking made (SETTLE_MON_ID), so that the log names the command's
-- sender instead. The station books a command's money and settles it in one transaction: the
-- record written last in that transaction is the command's. Rows settled before this script keep
-- no id (the database cannot tell which record was theirs) and read as before.

ALTER TABLE COMMAND_EXECUTIONS ADD SETTLE_MON_ID BIGINT;
CREATE INDEX IX_COMMAND_EXECUTIONS_MON_ID ON COMMAND_EXECUTIONS (SETTLE_MON_ID);
COMMIT;

SET TERM ^ ;

-- The money record written last in the transaction, for the settlement that follows it.
CREATE TRIGGER MONETARY_AI_LAST_ID FOR MONETARY ACTIVE AFTER INSERT POSITION 0
AS
DECLARE VARIABLE D INTEGER;
BEGIN
    D = RDB$SET_CONTEXT('USER_TRANSACTION', 'STATION_LAST_MON_ID', NEW.MON_ID);
END^

-- A command settled as booked (result 0) keeps that record; the mark is used once.
CREATE TRIGGER COMMAND_EXECUTIONS_BU_MON_ID FOR COMMAND_EXECUTIONS ACTIVE BEFORE UPDATE POSITION 0
AS
DECLARE VARIABLE D INTEGER;
BEGIN
    IF (NEW.SETTLED = 1 AND OLD.SETTLED IS DISTINCT FROM 1 AND NEW.SETTLE_RESULT = 0
        AND NEW.SETTLE_MON_ID IS NULL) THEN
    BEGIN
        NEW.SETTLE_MON_ID = CAST(RDB$GET_CONTEXT('USER_TRANSACTION', 'STATION_LAST_MON_ID') AS BIGINT);
        D = RDB$SET_CONTEXT('USER_TRANSACTION', 'STATION_LAST_MON_ID', NULL);
    END
END^

SET TERM ; ^

COMMIT;
